// A window with one sheet view that an accessibility client reads through the desktop bus.
// It moves the cursor on commands read from standard input, one per line, and answers each
// with "ok" once the event loop has delivered what the command announced:
//   move <column> <row>                 the cursor to one cell
//   range <c1> <r1> <c2> <r2>           a range (the cursor stays when it lies inside)
//   quit

#include "TSScrollView.h"
#include "TSSheet.h"
#include "TSView.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plenar-grid-probe"));
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Probe"));
    sheet->setMaxRows(99);
    sheet->setMaxColumns(9);
    sheet->setCellContent(QStringLiteral("hello"), 1, 0);
    auto* scroll = new TSScrollView;
    auto* view = new TSView;
    scroll->setDocumentView(view);
    view->setDataSource(sheet.get());
    scroll->resize(640, 480);
    scroll->setWindowTitle(QStringLiteral("Grid probe"));
    scroll->show();
    view->setFocus();

    QTextStream out(stdout);
    auto answer = [&out](const char* text) {
        // The focus notice goes out from the event loop; let it run before answering.
        QTimer::singleShot(200, [&out, text] {
            out << text << Qt::endl;
        });
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            QApplication::quit();
            return;
        }
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (std::sscanf(line, "move %d %d", &c1, &r1) == 2) {
            view->setSelectionTo({c1, r1});
            answer("ok");
        } else if (std::sscanf(line, "range %d %d %d %d", &c1, &r1, &c2, &r2) == 4) {
            view->setSelectionFrom({c1, r1}, {c2, r2});
            answer("ok");
        } else if (std::strncmp(line, "quit", 4) == 0) {
            QApplication::quit();
        } else {
            answer("unknown");
        }
    });
    QTimer::singleShot(300, [&out] { out << "ready" << Qt::endl; });
    const int status = app.exec();
    delete scroll;
    sheet->close();
    return status;
}
