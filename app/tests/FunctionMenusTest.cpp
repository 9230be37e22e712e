// The function submenus of Insert > Function: which names each lists and in which order,
// titled as the document's parser knows them, translated names included.

#include "AppTestSupport.h"

#include "PLEditView.h"
#include "PLFormulaController.h"
#include "PLFunctionCommands.h"
#include "PLMainMenu.h"
#include "PLTextFieldEditor.h"
#include "StringTable.h"
#include "TSDocument.h"
#include "TSFunctionRegistry.h"
#include "TSLocale.h"
#include "TSParser.h"
#include "TSSelection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>

namespace {

QStringList titles(const QMenu* menu)
{
    QStringList out;
    if (menu)
        for (const QAction* item : menu->actions())
            out.append(item->text());
    return out;
}

QAction* item(const QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->text() == title)
            return a;
    return nullptr;
}

// Translated names switched on for one language until the end of the test.
class TranslatedFunctionNames {
public:
    explicit TranslatedFunctionNames(const QString& language)
    {
        StringTable::setLanguageForTesting(language);
        TSLocale::setLocalizeFunctions(true);
    }
    ~TranslatedFunctionNames()
    {
        // The boolean texts keep the last translation they read: English goes back first.
        StringTable::setLanguageForTesting(QStringLiteral("en"));
        TSLocale::setLocalizeFunctions(true);
        TSLocale::setLocalizeFunctions(false);
        StringTable::setLanguageForTesting(QString());
    }
};

// A parser's table of translated names over real function classes.
TSFunctionTable fixtureTable(const QList<std::pair<const char*, const char*>>& names)
{
    TSFunctionTable table;
    for (const auto& [name, className] : names)
        table.insert(QString::fromUtf8(name), TSFunctionRegistry::functionWithClassName(QString::fromLatin1(className)));
    return table;
}

class FunctionMenusTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(800, 500);
    }
    QMenu* submenu(const QString& category) const
    {
        return document->mainWindow()->menuBar()->findChild<QMenu*>(category);
    }

    PLDocument* document = nullptr;
};

// Each function in exactly one submenu, a prefix before the longer name, NOW (date and time
// together) once under date and time.
TEST_F(FunctionMenusTest, EachSubmenuListsItsCategoryInNameOrder)
{
    const std::pair<const char*, const char*> menus[] = {
        {"Mathematical", "ABS CEILING EVEN EXP FACT FLOOR INT LN LOG LOG10 MOD ODD POWER PRODUCT RAND ROUND ROUNDDOWN "
                         "ROUNDUP SIGN SQRT SUM SUMIF SUMPRODUCT TRUNC"},
        {"Trigonometric", "ACOS ACOSH ASIN ASINH ATAN ATAN2 ATANH COS COSH DEGREES PI RADIANS SIN SINH TAN TANH"},
        {"Financial", "DB DDB FV IPMT IRR LEGALFEES NPER NPV PMT PPMT PV RATE SLN SYD"},
        {"Statistical", "AVERAGE COUNT COUNTA COUNTBLANK COUNTIF DEVSQ LARGE MAX MEDIAN MIN MODE RANK SMALL STDEV STDEVP"},
        {"Matrix", "CHOOSE HLOOKUP INDEX MATCH VLOOKUP"},
        {"Date and Time", "DATE DATEVALUE DAY HOUR MINUTE MONTH NOW SECOND TIME TIMEVALUE TODAY WEEKDAY YEAR"},
        {"Text", "CHAR CODE CONCATENATE EXACT FIND FIXED LEFT LEN LOWER MID PROPER REPLACE REPT RIGHT SEARCH "
                 "SUBSTITUTE T TEXT TRIM UPPER VALUE"},
        {"Logical", "AND FALSE IF NOT OR TRUE"},
        {"Spreadsheet", "ADDRESS COLUMN INDIRECT ROW SHEET"},
        {"Information", "ISBLANK ISERR ISERROR ISLOGICAL ISNA ISNONTEXT ISNUMBER ISREF ISTEXT"},
    };
    ASSERT_EQ(PLMainMenu::functionCategories().size(), qsizetype(std::size(menus)));
    for (qsizetype i = 0; i < qsizetype(std::size(menus)); ++i) {
        const QString category = QString::fromLatin1(menus[i].first);
        EXPECT_EQ(PLMainMenu::functionCategories()[i], category);
        QMenu* menu = submenu(category);
        ASSERT_TRUE(menu) << menus[i].first;
        EXPECT_EQ(titles(menu), QString::fromLatin1(menus[i].second).split(u' ')) << menus[i].first;
        EXPECT_TRUE(menu->isEnabled());
    }
}

// With translated names the items carry the parser's names, and what an item types is a
// function the formula then reads.
TEST_F(FunctionMenusTest, TranslatedNamesTitleTheItemsAndTypeAFunctionTheParserKnows)
{
    closeAllDocuments();
    const TranslatedFunctionNames german(QStringLiteral("de"));
    document = newShownDocument(800, 500);
    EXPECT_EQ(titles(submenu(QStringLiteral("Logical"))), (QStringList{"AND", "FALSCH", "IF", "NOT", "OR", "WAHR"}));

    document->editView()->setSelectionTo({0, 0});
    QAction* chosen = item(submenu(QStringLiteral("Logical")), QStringLiteral("WAHR"));
    ASSERT_TRUE(chosen);
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    ASSERT_TRUE(chosen->isEnabled());
    chosen->trigger();
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_EQ(document->inputField()->stringValue(), QStringLiteral("=WAHR()"));
    EXPECT_TRUE(document->document()->parser()->functions().contains(QStringLiteral("WAHR")));
}

// Translated names sort as a reader of the program's language expects: accented letters with
// their base letter, lower case among upper case, and by that language's own rules.
TEST_F(FunctionMenusTest, TranslatedNamesSortByTheProgramsLanguage)
{
    const TSFunctionTable french = fixtureTable({{"MOYENNE", "TSFuncAverage"}, {"NB", "TSFuncCount"},
                                                 {"ÉCARTYPE", "TSFuncStdev"}, {"MAX", "TSFuncMax"},
                                                 {"MÉDIANE", "TSFuncMedian"}, {"MIN", "TSFuncMin"},
                                                 {"rang", "TSFuncRank"}, {"SOMME", "TSFuncSum"}});
    const TSFunctionTable umlauts = fixtureTable({{"ZEIT", "TSFuncTime"}, {"ÄNDERN", "TSFuncReplace"}, {"ANZAHL", "TSFuncCount"},
                                                  {"ÖFFNEN", "TSFuncFind"}});
    struct Case {
        const TSFunctionTable* table;
        int mask;
        const char* language;
        QStringList order;
    };
    const Case cases[] = {
        {&french, TSFunctionRegistry::Statistics, "fr", {"ÉCARTYPE", "MAX", "MÉDIANE", "MIN", "MOYENNE", "NB", "rang"}},
        {&french, TSFunctionRegistry::Mathematics, "fr", {"SOMME"}},
        // German puts an umlaut with its letter, Swedish after Z.
        {&umlauts, -1, "de", {"ÄNDERN", "ANZAHL", "ÖFFNEN", "ZEIT"}},
        {&umlauts, -1, "sv", {"ANZAHL", "ZEIT", "ÄNDERN", "ÖFFNEN"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLFunctionCommands::functionsForCategory(*c.table, c.mask, QString::fromLatin1(c.language)), c.order)
            << c.language;

    // The submenus take the document's parser table in the program's language, and an item
    // types the name that table knows.
    StringTable::setLanguageForTesting(QStringLiteral("fr"));
    auto parser = makeRef<TSParser>(TSLocale::defaultLocale());
    parser->setFunctions(french);
    document->document()->setParser(parser.get());
    QMenuBar bar;
    for (const QString& category : PLMainMenu::functionCategories())
        bar.addMenu(category)->setObjectName(category);
    PLFunctionCommands::fillMenus(&bar, document);
    StringTable::setLanguageForTesting(QString());
    auto* statistical = bar.findChild<QMenu*>(QStringLiteral("Statistical"));
    EXPECT_EQ(titles(statistical), cases[0].order);
    EXPECT_EQ(titles(bar.findChild<QMenu*>(QStringLiteral("Mathematical"))), QStringList{"SOMME"});
    EXPECT_FALSE(bar.findChild<QMenu*>(QStringLiteral("Logical"))->isEnabled());

    document->editView()->setSelectionTo({1, 1});
    QAction* median = item(statistical, QStringLiteral("MÉDIANE"));
    ASSERT_TRUE(median);
    median->trigger();
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_TRUE(document->inputField()->stringValue().startsWith(QStringLiteral("=MÉDIANE(")));
}

// The function browser lists the names of the document's parser, finds a translated name by
// the description kept under its own name, and OK types a name the formula then reads.
TEST_F(FunctionMenusTest, TheFunctionBrowserListsAndTypesTheParsersNames)
{
    closeAllDocuments();
    PLFormulaController* browser = PLFormulaController::sharedInstance();
    // The browser is shared by every test: it goes back to an unfiltered list of English names,
    // after the names are English again.
    struct Reset {
        PLFormulaController* browser;
        ~Reset()
        {
            browser->close();
            browser->searchField()->clear();
            browser->categoryPopUp()->setCurrentIndex(0);
            browser->setParser(nullptr);
        }
    } reset{browser};
    const TranslatedFunctionNames german(QStringLiteral("de"));
    document = newShownDocument(800, 500);
    document->editView()->setSelectionTo({0, 0});
    QAction* open = document->mainWindow()->action(QStringLiteral("showFunctionBrowser"));
    ASSERT_TRUE(open);
    PLMainMenu::validate(document->mainWindow()->actions(), document);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    ASSERT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->parser(), document->document()->parser());

    browser->searchField()->clear();
    browser->categoryPopUp()->setCurrentIndex(browser->categoryPopUp()->findData(int(TSFunctionRegistry::Logical)));
    EXPECT_EQ(browser->functions(), (QStringList{"AND", "FALSCH", "IF", "NOT", "OR", "WAHR"}));
    browser->categoryPopUp()->setCurrentIndex(0);
    EXPECT_TRUE(browser->functions().contains(QStringLiteral("WAHR")));
    EXPECT_FALSE(browser->functions().contains(QStringLiteral("TRUE")));

    browser->searchField()->setText(QStringLiteral("logical value true"));
    ASSERT_EQ(browser->functions(), QStringList{"WAHR"});
    browser->functionTable()->setCurrentRow(0);
    const QString shown = browser->descriptionField()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Returns the logical value TRUE."))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("=WAHR()"))) << shown.toStdString();
    browser->okButton()->click();
    ASSERT_TRUE(document->isInputRunning());
    EXPECT_EQ(document->inputField()->stringValue(), QStringLiteral("=WAHR()"));
    EXPECT_TRUE(document->document()->parser()->functions().contains(QStringLiteral("WAHR")));
}

// Each window's submenus are its own document's: an item acts on the document of its window.
TEST_F(FunctionMenusTest, AnItemActsOnTheDocumentOfItsWindow)
{
    PLDocument* second = newShownDocument(800, 500);
    for (PLDocument* d : {document, second})
        d->editView()->setSelectionTo({0, 0});
    QAction* today = item(second->mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("Date and Time")), QStringLiteral("TODAY"));
    ASSERT_TRUE(today);
    today->trigger();
    EXPECT_TRUE(second->isInputRunning());
    EXPECT_FALSE(document->isInputRunning());
    EXPECT_EQ(second->inputField()->stringValue(), QStringLiteral("=TODAY()"));
}

} // namespace
