#include "TSFontSubstitution.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <fontconfig/fontconfig.h>

namespace {

// The families the configuration puts in the pattern's place, in order.
QStringList substitutedFamilies(FcPattern* pattern)
{
    QStringList families;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        families.append(QString::fromUtf8(reinterpret_cast<const char*>(family)));
    return families;
}

FcPattern* substitutedPattern(const QString& family)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    return pattern;
}

// Where the general fallback lists begin: the first family the configuration prefers for
// each generic name. What stands before them in a family's list is what the configuration
// names for that family itself (its metric-compatible aliases, for one).
const QStringList& fallbackStarts()
{
    static const QStringList starts = [] {
        QStringList firsts;
        for (const char* generic : {"sans-serif", "serif", "monospace"})
            if (FcPattern* pattern = substitutedPattern(QString::fromLatin1(generic))) {
                const QStringList families = substitutedFamilies(pattern);
                if (!families.isEmpty())
                    firsts.append(families.first());
                FcPatternDestroy(pattern);
            }
        return firsts;
    }();
    return starts;
}

TSFontSubstitution::Choice askFontconfig(const QString& requested)
{
    TSFontSubstitution::Choice choice;
    FcPattern* pattern = substitutedPattern(requested);
    if (!pattern)
        return choice;
    const QStringList families = substitutedFamilies(pattern);
    qsizetype standIns = 0;
    while (standIns < families.size() && !fallbackStarts().contains(families[standIns]))
        ++standIns;
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
        choice.family = QString::fromUtf8(reinterpret_cast<const char*>(family));
        // A generic name ("sans-serif") is met by whatever its list gives.
        choice.fits = standIns == 0 || families.mid(0, standIns).contains(choice.family, Qt::CaseInsensitive);
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return choice;
}

} // namespace

TSFontSubstitution::Choice TSFontSubstitution::familyFor(const QString& requested)
{
    if (requested.isEmpty())
        return {};
    static QMutex mutex;
    static QHash<QString, Choice> asked;
    const QString key = requested.toLower();
    {
        const QMutexLocker lock(&mutex);
        const auto known = asked.constFind(key);
        if (known != asked.cend())
            return *known;
    }
    Choice choice;
    // A family the program knows itself (fontconfig's, or one the program added) stays.
    const QStringList installed = QFontDatabase::families();
    const auto own = std::find_if(installed.cbegin(), installed.cend(),
                                  [&](const QString& family) { return family.compare(requested, Qt::CaseInsensitive) == 0; });
    if (own != installed.cend())
        choice = {*own, true};
    else
        choice = askFontconfig(requested);
    if (choice.family.isEmpty())
        choice = {QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), false};
    const QMutexLocker lock(&mutex);
    asked.insert(key, choice);
    return choice;
}
