// Stores preferences where the program reads them, for the end-to-end tests: each argument
// is key=value, the value a boolean ("true", "false"), a whole number or a text.
#include "UserDefaults.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Plenar"));
    QCoreApplication::setApplicationName(QStringLiteral("Plenar"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: plenar_set_defaults key=value...\n");
        return 2;
    }
    UserDefaults& defaults = UserDefaults::standard();
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(u'=');
        if (equals <= 0) {
            std::fprintf(stderr, "not key=value: %s\n", argv[i]);
            return 2;
        }
        const QString key = argument.left(equals);
        const QString text = argument.mid(equals + 1);
        bool whole = false;
        const qint64 number = text.toLongLong(&whole);
        if (text == QLatin1String("true") || text == QLatin1String("false"))
            defaults.setValue(key, text == QLatin1String("true"));
        else if (whole)
            defaults.setValue(key, number);
        else
            defaults.setValue(key, text);
    }
    return 0;
}
