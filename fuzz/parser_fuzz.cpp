// libFuzzer entry point over the formula parser (see CMakeLists.txt here for how to build
// and run it; the normal build replays the corpus in corpus/parser as a test). The first
// byte picks the dictionary, the rest is the text, given to every entry point: cell input,
// formula bodies with and without criteria, numbers, strict and lenient dates. Each result
// is printed and read as a value. Null results and formula errors raised by reading a value
// are expected answers; a crash, a hang or a sanitizer report is a fault.

#include "TSParserTestSupport.h"

#include "Exception.h"
#include "TSDocument.h"
#include "TSLocale.h"
#include "TSParser.h"

#include <QtGlobal>
#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

volatile std::size_t sink = 0;

// Prints the node and reads it as a value, as a cell showing it would.
void use(TSExpression* node, const QVariantMap& locale)
{
    if (!node)
        return;
    sink = sink + std::size_t(node->descriptionWithLocale(locale).size());
    try {
        if (node->isNumber())
            sink = sink + std::size_t(node->doubleValue() != 0.0);
        else if (node->isString())
            sink = sink + std::size_t(node->stringValueWithLocaleIdentifier(QString()).size());
    } catch (const Exception&) {
    }
}

struct Parsers {
    parsertest::SheetsFactory factory{{"Sheet1", "Sheet2", "Sheet 2", "2007", "Data*"}};
    Ref<TSParser> parsers[3];

    Parsers()
    {
        const QVariantMap* locales[] = {&TSLocale::internalLocale(), &TSLocale::localeWithLocaleIdentifier("en_US"),
                                        &TSLocale::localeWithLocaleIdentifier("de_DE")};
        for (int i = 0; i < 3; ++i) {
            parsers[i] = makeRef<TSParser>(*locales[i]);
            parsers[i]->setReferenceFactory(&factory);
        }
    }
};

Parsers& parsers()
{
    static Parsers instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quiet);
    parsers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Parsers& all = parsers();
    const TSParser& parser = *all.parsers[data[0] % 3];
    const QVariantMap locale = parser.locale();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TSSheet* sheet = all.factory.sheet(0);
    const double offset = TSDocument::DefaultDateOffset;

    use(parser.parseExpression(text, sheet), locale);
    use(parser.parseExpression(text, sheet, false, true), locale);
    use(parser.parseExpression(text, sheet, true, false), locale);
    use(parser.parseNumber(text), locale);
    use(parser.parseDate(text, offset), locale);
    use(parser.parseDateFromString(text, offset), locale);
    return 0;
}
