/*
 * Tests handing a printed PDF to an outside program without launching one. The fixture replaces
 * the process starter with a function that records each program and its arguments as one list and
 * answers with a preset result. The test then moves from no configuration, to a successful start,
 * to a refused one.
 */
#include "AppTestSupport.h"
#include "PLDetachedProcess.h"
#include "PLPrintWorkflow.h"

namespace {

class PrintWorkflowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The function captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        PLDetachedProcess::setStarterForTesting([this](const QString& program, const QStringList& arguments) {
            started.append(QStringList{program} + arguments);
            return starts;
        });
    }
    void TearDown() override
    {
        PLDetachedProcess::setStarterForTesting({});
        AppTest::TearDown();
    }
    QList<QStringList> started;
    bool starts = true;
};

} // namespace

TEST_F(PrintWorkflowTest, APrintedPDFGoesToTheConfiguredProgramAsOneArgument)
{
    // A path that a shell would split and run is one argument here.
    const QString pdf = QStringLiteral("/tmp/My Book; rm -rf ~.pdf");
    EXPECT_FALSE(PLPrintWorkflow::isConfigured());
    EXPECT_FALSE(PLPrintWorkflow::submit(pdf));
    EXPECT_TRUE(started.isEmpty());

    setDefault(PLPrintWorkflow::ProgramKey, QStringLiteral("/usr/bin/lp"));
    setDefault(PLPrintWorkflow::ArgumentsKey, QVariantList{QStringLiteral("-d"), QStringLiteral("office")});
    EXPECT_TRUE(PLPrintWorkflow::submit(pdf));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first(), (QStringList{QStringLiteral("/usr/bin/lp"), QStringLiteral("-d"), QStringLiteral("office"), pdf}));

    // The starter now reports failure; the error text names the program by its last path part, lp
    // from /usr/bin/lp.
    starts = false;
    QString error;
    EXPECT_FALSE(PLPrintWorkflow::submit(pdf, &error));
    EXPECT_EQ(error, QStringLiteral("Error starting workflow lp"));
}
