#include "ExpressionTestSupport.h"

#include "TSExprList.h"
#include "TSExprOperation.h"

using namespace modeltest;

namespace {

Ref<TSExprList> listOf(std::initializer_list<Ref<TSExpression>> nodes)
{
    Ref<TSExprList> list = makeRef<TSExprList>();
    for (const Ref<TSExpression>& node : nodes)
        list->addExpression(node.get());
    return list;
}

QString printed(const TSExprList* list)
{
    return list->descriptionWithLocale(internalLocale());
}

QString raisedName(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.name();
    }
    return QString();
}

} // namespace

TEST(ExprList, ListsAreSplicedIn)
{
    const Ref<TSExpression> a = text("a"), b = text("b"), c = text("c"), x = text("x"), y = text("y");

    Ref<TSExprList> list = listOf({a});
    list->addExpression(listOf({b, c}).get());
    EXPECT_EQ(printed(list.get()), "a;b;c");
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->expressionAtIndex(1), b.get());

    Ref<TSExprList> front = listOf({a, b});
    front->insertExpression(listOf({x, y}).get(), 0);
    EXPECT_EQ(printed(front.get()), "x;y;a;b");
    front->insertExpression(c.get(), 4);
    front->insertExpression(listOf({x}).get(), 2);
    EXPECT_EQ(printed(front.get()), "x;y;x;a;b;c");

    // Given itself, a list takes its own elements again.
    Ref<TSExprList> twice = listOf({a, b});
    twice->addExpression(twice.get());
    EXPECT_EQ(printed(twice.get()), "a;b;a;b");
    twice->insertExpression(twice.get(), 1);
    EXPECT_EQ(printed(twice.get()), "a;a;b;a;b;b;a;b");

    EXPECT_EQ(printed(TSExprList::createWithExpression(listOf({b, c}).get()).get()), "b;c");
    EXPECT_EQ(printed(TSExprList::createWithExpression(a.get()).get()), "a");
    Ref<TSExprList> many = makeRef<TSExprList>();
    many->addExpressions({a, listOf({b, c}), x});
    EXPECT_EQ(printed(many.get()), "a;b;c;x");
}

TEST(ExprList, EditingByIndex)
{
    const Ref<TSExpression> a = text("a"), b = text("b"), c = text("c");
    Ref<TSExprList> list = listOf({a, b, c});
    list->removeExpressionAtIndex(1);
    EXPECT_EQ(printed(list.get()), "a;c");
    list->replaceExpressionAtIndex(0, b.get());
    list->replaceExpressionAtIndex(1, c.get());
    EXPECT_EQ(printed(list.get()), "b;c");
    EXPECT_EQ(list->expressions().size(), 2);

    list->setExpressions({c, a});
    EXPECT_EQ(printed(list.get()), "c;a");

    const QString range = Exception::RangeError;
    EXPECT_EQ(raisedName([&] { list->expressionAtIndex(2); }), range);
    EXPECT_EQ(raisedName([&] { list->expressionAtIndex(-1); }), range);
    EXPECT_EQ(raisedName([&] { list->removeExpressionAtIndex(2); }), range);
    EXPECT_EQ(raisedName([&] { list->replaceExpressionAtIndex(-1, a.get()); }), range);
    EXPECT_EQ(raisedName([&] { list->insertExpression(a.get(), 3); }), range);
    EXPECT_EQ(raisedName([&] { list->insertExpression(a.get(), -1); }), range);
    EXPECT_EQ(raisedName([&] { list->addExpression(nullptr); }), Exception::InvalidArgument);
    EXPECT_EQ(printed(list.get()), "c;a") << "a refused edit changes nothing";
}

// One element is held in place and more in an array: edits that cross between the two keep
// every element, in order, held once.
TEST(ExprList, KeepsItsElementsAsItGrowsAndShrinks)
{
    std::vector<Ref<TSExpression>> nodes;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        nodes.push_back(text(name));
    const auto countsBefore = [&] {
        std::vector<std::uint32_t> counts;
        for (const Ref<TSExpression>& node : nodes)
            counts.push_back(node->refCount());
        return counts;
    }();

    struct Step {
        const char* what;
        std::function<void(TSExprList&)> edit;
        QString expected;
    };
    const std::vector<Step> steps = {
        {"insert into an empty list", [&](TSExprList& l) { l.insertExpression(nodes[0].get(), 0); }, "a"},
        {"insert before the one", [&](TSExprList& l) { l.insertExpression(nodes[1].get(), 0); }, "b;a"},
        {"remove down to one", [&](TSExprList& l) { l.removeExpressionAtIndex(0); }, "a"},
        {"remove the last", [&](TSExprList& l) { l.removeExpressionAtIndex(0); }, ""},
        {"append after emptying", [&](TSExprList& l) { l.addExpression(nodes[2].get()); }, "c"},
        {"append past four and eight", [&](TSExprList& l) {
             for (int i = 3; i < 10; ++i)
                 l.addExpression(nodes[std::size_t(i)].get());
         }, "c;d;e;f;g;h;i;j"},
        {"insert in the middle", [&](TSExprList& l) { l.insertExpression(nodes[0].get(), 4); }, "c;d;e;f;a;g;h;i;j"},
        {"replace one", [&](TSExprList& l) { l.replaceExpressionAtIndex(8, nodes[1].get()); }, "c;d;e;f;a;g;h;i;b"},
        {"splice itself in", [&](TSExprList& l) { l.insertExpression(&l, 1); }, "c;c;d;e;f;a;g;h;i;b;d;e;f;a;g;h;i;b"},
        {"set one element", [&](TSExprList& l) { l.setExpressions({nodes[9]}); }, "j"},
        {"splice itself into one", [&](TSExprList& l) { l.addExpression(&l); }, "j;j"},
        {"set none", [&](TSExprList& l) { l.setExpressions({}); }, ""},
    };
    {
        Ref<TSExprList> list = makeRef<TSExprList>();
        for (const Step& step : steps) {
            step.edit(*list);
            EXPECT_EQ(printed(list.get()), step.expected) << step.what;
            EXPECT_EQ(list->count(), step.expected.isEmpty() ? 0 : step.expected.count(u';') + 1) << step.what;
            QStringList walked;
            for (const Ref<TSExpression>& element : list->expressions())
                walked.append(element->descriptionWithLocale(internalLocale()));
            EXPECT_EQ(walked.join(u';'), step.expected) << step.what;
        }
        list->setExpressions({nodes[0], nodes[1], nodes[0]});
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i]->refCount(), countsBefore[i]) << "node " << i << " is held after its list ended";
}

TEST(ExprList, PrintsWithTheLocalesSeparator)
{
    QVariantMap comma = internalLocale();
    comma[TSArgumentSeparator] = ",";
    QVariantMap none = internalLocale();
    none.remove(TSArgumentSeparator);
    const Ref<TSExprList> numbers = listOf({num(1), num(2.5)});
    EXPECT_EQ(numbers->descriptionWithLocale(comma), "1,2.5");
    EXPECT_EQ(numbers->descriptionWithLocale({}), numbers->descriptionWithLocale(TSLocale::defaultLocale()));
    EXPECT_EQ(numbers->descriptionWithLocale(none), "1;2.5");
    EXPECT_EQ(numbers->descriptionWithLocale(germanLocale()), "1;2,5");
    EXPECT_EQ(makeRef<TSExprList>()->descriptionWithLocale(internalLocale()), "");
    EXPECT_EQ(listOf({makeRef<TSExprAdd>(num(1).get(), num(2).get())})->descriptionWithLocale(internalLocale()), "1+2");
}

TEST(ExprList, SpokenPositionsInTheUniversalAccessLocale)
{
    const QVariantMap spoken = TSLocale::universalAccessLocale();
    const Ref<TSExpression> a = text("a"), b = text("b"), c = text("c"), d = text("d");
    EXPECT_EQ(listOf({a})->descriptionWithLocale(spoken), " last a");
    EXPECT_EQ(listOf({a, b})->descriptionWithLocale(spoken), " 1st a, last b");
    EXPECT_EQ(listOf({a, b, c})->descriptionWithLocale(spoken), " 1st a, 2nd b, last c");
    EXPECT_EQ(listOf({a, b, c, d})->descriptionWithLocale(spoken), " 1st a, 2nd b, 3th c, last d");
    EXPECT_EQ(makeRef<TSExprList>()->descriptionWithLocale(spoken), "");
}

TEST(ExprList, WalksItsElementsButNotItself)
{
    const Ref<TSExpression> one = num(1), two = num(2), three = num(3);
    const Ref<TSExpression> product = makeRef<TSExprMul>(two.get(), three.get());
    const Ref<TSExpression> range = makeRef<TestMatrix>(2, 1, std::initializer_list<double>{7, 8});
    const Ref<TSExprList> list = listOf({one, product, range});

    QStringList all;
    for (const Ref<TSExpression>& value : list->allExpressions())
        all << value->descriptionWithLocale(internalLocale());
    EXPECT_EQ(all, QStringList({"1", "2*3", "7", "8"})) << "a range gives its values";

    const QList<Ref<TSExpression>> numbers = list->expressionsKindOfClass(expressionKindOfClass<TSExprNumber>);
    ASSERT_EQ(numbers.size(), 3);
    EXPECT_EQ(numbers[0].get(), one.get());
    EXPECT_EQ(numbers[1].get(), two.get());
    EXPECT_EQ(numbers[2].get(), three.get());
    EXPECT_TRUE(list->expressionsKindOfClass(expressionKindOfClass<TSExprList>).isEmpty());
    EXPECT_FALSE(list->containsExpressionKindOfClass(expressionKindOfClass<TSExprList>));
    TSExpression* found = nullptr;
    EXPECT_TRUE(list->containsExpressionKindOfClass(expressionKindOfClass<TSExprOperation>, &found));
    EXPECT_EQ(found, product.get());
}

TEST(ExprList, ForwardsToEveryElement)
{
    Probe::calls.clear();
    auto first = makeRef<Probe>("first");
    auto second = makeRef<Probe>("second", false, true, false);
    const Ref<TSExprList> list = listOf({first, second});
    EXPECT_FALSE(list->isTransient());
    EXPECT_TRUE(list->needUpdate());
    EXPECT_FALSE(list->containsReference());
    EXPECT_TRUE(listOf({num(1), makeRef<Probe>("volatile", true)})->isTransient());
    EXPECT_TRUE(listOf({makeRef<Probe>("reference", false, false, true)})->containsReference());
    EXPECT_FALSE(makeRef<TSExprList>()->needUpdate());

    Workbook book;
    auto cell = makeRef<StubCell>("A1");
    cell->setSheet(book.sheet.get());
    list->setCell(cell.get());
    list->addObserver(cell.get());
    list->removeObserver(cell.get());
    EXPECT_EQ(Probe::calls,
              QStringList({"first cell", "second cell", "first+observer", "second+observer", "first-observer", "second-observer"}));
    EXPECT_EQ(list->sheet(), book.sheet.get());

    // A list is no value.
    EXPECT_FALSE(list->isNumber());
    EXPECT_TRUE(list->stringValueWithLocaleIdentifier(QString()).isNull());
}

TEST(ExprList, ReplaceExpressionMakesANewListOnlyWhenAnElementChanged)
{
    const Ref<TSExpression> one = num(1), two = num(2), nine = num(9);
    const Ref<TSExpression> product = makeRef<TSExprMul>(two.get(), num(3).get());
    const Ref<TSExprList> list = listOf({one, product});

    EXPECT_EQ(list->replaceExpression(nine.get(), one.get()).get(), list.get());
    EXPECT_EQ(list->replaceExpression(list.get(), nine.get()).get(), nine.get());

    const Ref<TSExpression> rewritten = list->replaceExpression(two.get(), nine.get());
    auto* copy = dynamic_cast<TSExprList*>(rewritten.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, list.get());
    EXPECT_EQ(printed(copy), "1;9*3");
    EXPECT_EQ(copy->expressionAtIndex(0), one.get()) << "unchanged elements are shared";
    EXPECT_EQ(printed(list.get()), "1;2*3");

    // A list put in place of an element is spliced in.
    const Ref<TSExpression> spliced = list->replaceExpression(one.get(), listOf({text("a"), text("b")}).get());
    EXPECT_EQ(printed(static_cast<TSExprList*>(spliced.get())), "a;b;2*3");
}

TEST(ExprList, ArchivesItsElements)
{
    RoundTrip read;
    auto* copy = read.of<TSExprList>(listOf({num(1), text("a"), makeRef<TSExprAdd>(num(2).get(), num(3).get())}).get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(printed(copy), "1;a;2+3");
    EXPECT_EQ(copy->archiveClassChain(), QStringList({"TSExprList", "TSExpression", "NSObject"}));

    auto* call = read.of<TSExprFuncNotAvailable>(TSExprFuncNotAvailable::functionNotAvailableWithName("FOO", listOf({num(1), num(2)}).get()).get());
    ASSERT_NE(call, nullptr);
    ASSERT_NE(call->parameter(), nullptr);
    EXPECT_EQ(call->parameter()->count(), 2);
    EXPECT_EQ(call->descriptionWithLocale(internalLocale()), "FOO(1;2)");
}

// Crafted archives: a list that holds itself, and a call whose arguments are no list.
TEST(ExprList, CraftedArchivesAreRefused)
{
    auto refused = [](const QByteArray& data) {
        std::unique_ptr<KeyedUnarchiver> reader;
        try {
            KeyedUnarchiver::unarchiveRoot(data, &reader);
        } catch (const Exception& e) {
            return e.name() == KeyedUnarchiver::ExceptionName;
        }
        return false;
    };

    Ref<TSExprList> loop = listOf({num(1)});
    loop->setExpressions({num(1), loop});
    const QByteArray looping = KeyedArchiver::archivedData(loop.get());
    loop->setExpressions({});
    EXPECT_TRUE(refused(looping));

    // A wrapper in the call's place of arguments: archived by a writer that is not ours.
    class ForeignCall : public TSExpression {
    public:
        QStringList archiveClassChain() const override { return {"TSExprFuncNotAvailable", "TSExprError", "TSExpression", "NSObject"}; }
        void encodeWithCoder(KeyedArchiver& coder) const override
        {
            coder.encodeString("FOO", "name");
            coder.encodeObject(m_number.get(), "parameter");
        }

    private:
        Ref<TSExpression> m_number = num(3);
    };
    EXPECT_TRUE(refused(KeyedArchiver::archivedData(makeRef<ForeignCall>().get())));
}

TEST(ExpressionMatrix, PositionsRowByRow)
{
    const Ref<TSExpression> node = num(1), other = num(2);
    Ref<TSMutableExpressionMatrix> matrix = TSMutableExpressionMatrix::mutableExpressionMatrixWithSize({2, 2});
    EXPECT_EQ(matrix->size(), (_TSSize{2, 2}));
    matrix->setExpression(node.get(), 1, 1);
    EXPECT_EQ(matrix->expressionAtX(0, 0), nullptr);
    EXPECT_EQ(matrix->expressionAtX(1, 0), nullptr);
    EXPECT_EQ(matrix->expressionAtX(0, 1), nullptr);
    EXPECT_EQ(matrix->expressionAtX(1, 1), node.get());
    matrix->setExpression(other.get(), 0, 1);
    EXPECT_EQ(matrix->expressionAtX(2, 0), other.get()) << "an x beyond the width reads into the next row";
    EXPECT_EQ(matrix->expressionAtX(-1, 0), nullptr);
    EXPECT_EQ(matrix->expressionAtX(1, -1), nullptr);
    EXPECT_EQ(matrix->expressionAtX(0, 2), nullptr);
    EXPECT_EQ(matrix->expressionAtX(-2147483647, 2147483647), nullptr);

    const Ref<TSExpressionMatrix> plain = TSExpressionMatrix::expressionMatrixWithExpressionMatrix(*matrix);
    matrix->setExpression(other.get(), 0, 0);
    EXPECT_EQ(plain->expressionAtX(0, 0), nullptr) << "the plain copy does not follow the mutable one";
    EXPECT_EQ(plain->expressionAtX(1, 1), node.get());

    const Ref<TSExpressionMatrix> given = TSExpressionMatrix::expressionMatrixWithSize({1, 2}, {node, nullptr});
    EXPECT_EQ(given->expressionAtX(0, 0), node.get());
    EXPECT_EQ(given->expressionAtX(0, 1), nullptr);
}

TEST(ExpressionMatrix, PositionsOutsideTheSizeAreRefused)
{
    const Ref<TSExpression> node = num(1);
    Ref<TSMutableExpressionMatrix> matrix = TSMutableExpressionMatrix::mutableExpressionMatrixWithSize({3, 2});
    for (const _TSPoint at : {_TSPoint{-1, 0}, _TSPoint{0, -1}, _TSPoint{3, 0}, _TSPoint{0, 2}, _TSPoint{-1, 1}}) {
        SCOPED_TRACE(at.column);
        EXPECT_EQ(raisedName([&] { matrix->setExpression(node.get(), at.column, at.row); }), Exception::RangeError);
    }
    EXPECT_EQ(raisedName([&] { matrix->setExpression(nullptr, 0, 0); }), Exception::InvalidArgument);
    EXPECT_EQ(raisedName([&] { TSMutableExpressionMatrix::mutableExpressionMatrixWithSize({-1, 2}); }), Exception::InvalidArgument);
    EXPECT_TRUE(matrix->expressions().isEmpty()) << "nothing was padded";
}

TEST(ExpressionMatrix, ExpressionMatrixOfANodeFillsRowByRow)
{
    const Ref<TSExpression> square = makeRef<TestMatrix>(2, 2, std::initializer_list<double>{1, 2, 3, 4});
    const Ref<TSExpressionMatrix> matrix = square->expressionMatrix();
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->size(), (_TSSize{2, 2}));
    EXPECT_EQ(matrixValues(square.get()), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(matrix->expressionAtX(0, 1)->doubleValue(), 3.0);
    EXPECT_EQ(num(1)->expressionMatrix(), nullptr);

    // Positions a matrix node has no element for stay empty.
    const Ref<TSExpression> short_ = makeRef<TestMatrix>(2, 2, std::initializer_list<double>{1, 2, 3});
    EXPECT_EQ(matrixValues(short_.get()), QStringList({"1", "2", "3", "(none)"}));
}
