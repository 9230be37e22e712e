// libFuzzer entry point over the XML reader and the OpenDocument import (see CMakeLists.txt
// here for how to build and run it; the normal build replays the corpus in corpus/ods as a
// test). The input is a "content.xml"; when it holds a NUL byte, what follows the first one
// is the "styles.xml". Both are read as a tree first, then loaded into a workbook. A null
// tree or workbook is an expected answer; a crash, a hang or a sanitizer report is a fault.

#include "ODLoader.h"
#include "TSDocument.h"
#include "TSSheet.h"
#include "TSXMLElement.h"
#include "TSXMLLoader.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

volatile std::size_t sink = 0;

// Visits the tree as readers do.
void walk(const TSXMLElement* element, int depth)
{
    if (!element || depth > 64)
        return;
    sink = sink + std::size_t(element->name().size() + element->character().size());
    for (const Ref<TSXMLNode>& child : element->elements())
        if (child->kind() == TSXMLNode::Element)
            walk(static_cast<const TSXMLElement*>(child.get()), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray content = split < 0 ? input : input.left(split);
    const QByteArray styles = split < 0 ? QByteArray() : input.mid(split + 1);

    if (Ref<TSXMLDocument> tree = TSXMLLoader::parseData(content))
        walk(tree->rootElement(), 0);
    auto loader = makeRef<ODLoader>();
    // Repeat counts may ask for any number of cells: small limits keep every input quick.
    loader->setMaximumRows(2048);
    loader->setMaximumColumns(64);
    if (Ref<TSDocument> document = loader->loadWithData(content, styles)) {
        for (const Ref<TSSheet>& sheet : document->sheets())
            sink = sink + std::size_t(sheet->usedRows() + sheet->usedColumns());
        document->close();
    }
    return 0;
}
