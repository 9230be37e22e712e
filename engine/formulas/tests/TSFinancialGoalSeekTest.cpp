#include "TSGoalSeek.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

// A target from a function and an optional derivative that counts its calls.
class Target : public TSGoalSeekTarget {
public:
    explicit Target(std::function<double(double)> f, std::function<double(double)> df = {})
        : m_f(std::move(f)), m_df(std::move(df))
    {
    }

    int calcRateFWithGuess(double x, double& result, void*) override
    {
        evaluated.push_back(x);
        if (failAt && *failAt == x)
            return 7;
        result = m_f(x);
        return 0;
    }
    bool answersCalcRateDF() const override { return bool(m_df); }
    int calcRateDFWithGuess(double x, double& result, void*) override
    {
        result = m_df(x);
        return 0;
    }

    std::vector<double> evaluated;
    std::optional<double> failAt;

private:
    std::function<double(double)> m_f;
    std::function<double(double)> m_df;
};

} // namespace

TEST(TSFinancialGoalSeekTest, NewtonFindsTheSquareRootOfTwo)
{
    Target target([](double x) { return x * x - 2; }, [](double x) { return 2 * x; });
    TSGoalSeek seeker;
    EXPECT_EQ(seeker.seekNewtonWithTarget(target, nullptr, 1), TSGoalSeek::Success);
    EXPECT_TRUE(seeker.haveRoot());
    EXPECT_NEAR(seeker.root(), std::sqrt(2.0), 1e-15 * std::sqrt(2.0));
}

TEST(TSFinancialGoalSeekTest, NewtonWithANumericDerivative)
{
    Target target([](double x) { return std::exp(x) - 3; });
    TSGoalSeek seeker;
    EXPECT_EQ(seeker.seekNewtonWithTarget(target, nullptr, 0.5), TSGoalSeek::Success);
    EXPECT_NEAR(seeker.root(), std::log(3.0), 1e-14);
}

TEST(TSFinancialGoalSeekTest, AGuessThatIsTheRootEndsAtOnce)
{
    Target target([](double x) { return x - 0.25; });
    TSGoalSeek seeker;
    EXPECT_EQ(seeker.seekNewtonWithTarget(target, nullptr, 0.25), TSGoalSeek::Success);
    EXPECT_EQ(seeker.root(), 0.25);
    EXPECT_EQ(target.evaluated.size(), 1u);
    // Once a root is known, every seek answers at once.
    EXPECT_EQ(seeker.seekNewtonWithTarget(target, nullptr, 3), TSGoalSeek::Success);
    EXPECT_EQ(seeker.seekBisectionWithTarget(target, nullptr), TSGoalSeek::Success);
    EXPECT_EQ(seeker.seekPointWithTarget(target, nullptr, 5), TSGoalSeek::Success);
    EXPECT_EQ(target.evaluated.size(), 1u);
    EXPECT_EQ(seeker.root(), 0.25);
}

TEST(TSFinancialGoalSeekTest, TheTargetsFailingStatusIsPassedOn)
{
    Target target([](double x) { return x - 1; });
    target.failAt = 0.5;
    TSGoalSeek seeker;
    EXPECT_EQ(seeker.seekNewtonWithTarget(target, nullptr, 0.5), 7);
    EXPECT_FALSE(seeker.haveRoot());
}

TEST(TSFinancialGoalSeekTest, NewtonGivesUpWhereNoRootExists)
{
    // Always positive and flat far out: 100 steps without convergence, or a flat spot.
    Target target([](double x) { return 1 + x * x; }, [](double x) { return 2 * x; });
    TSGoalSeek seeker;
    EXPECT_EQ(seeker.seekNewtonWithTarget(target, nullptr, 3), TSGoalSeek::Failure);
    EXPECT_FALSE(seeker.haveRoot());
    EXPECT_TRUE(seeker.havexpos());
    EXPECT_FALSE(seeker.havexneg());
    EXPECT_EQ(seeker.root(), 0.0);
}

TEST(TSFinancialGoalSeekTest, APointOutsideTheBoundsIsNotEvaluated)
{
    Target target([](double x) { return x - 1; });
    TSGoalSeek seeker;
    EXPECT_EQ(seeker.xmin(), -1e10);
    EXPECT_EQ(seeker.xmax(), 1e10);
    seeker.setxmin(0);
    seeker.setxmax(10);
    EXPECT_EQ(seeker.seekPointWithTarget(target, nullptr, -1), TSGoalSeek::Failure);
    EXPECT_EQ(seeker.seekPointWithTarget(target, nullptr, 11), TSGoalSeek::Failure);
    EXPECT_TRUE(target.evaluated.empty());
    EXPECT_EQ(seeker.seekNewtonWithTarget(target, nullptr, 20), TSGoalSeek::Failure);
    EXPECT_TRUE(target.evaluated.empty());

    // Inside: recorded, but not a root yet.
    EXPECT_EQ(seeker.seekPointWithTarget(target, nullptr, 3), TSGoalSeek::Failure);
    EXPECT_TRUE(seeker.havexpos());
    EXPECT_FALSE(seeker.havexneg());
    EXPECT_EQ(seeker.seekPointWithTarget(target, nullptr, 1), TSGoalSeek::Success);
    EXPECT_EQ(seeker.root(), 1.0);
}

TEST(TSFinancialGoalSeekTest, BisectionNeedsBothSides)
{
    Target target([](double x) { return x - 1; });
    TSGoalSeek seeker;
    EXPECT_EQ(seeker.seekBisectionWithTarget(target, nullptr), TSGoalSeek::Failure);
    EXPECT_TRUE(target.evaluated.empty());
    seeker.seekPointWithTarget(target, nullptr, 4);
    EXPECT_EQ(seeker.seekBisectionWithTarget(target, nullptr), TSGoalSeek::Failure);
    EXPECT_EQ(target.evaluated.size(), 1u);
}

TEST(TSFinancialGoalSeekTest, BisectionClosesTheBracketAroundASignChange)
{
    // A jump, not a root: the bracket closes on it to machine precision.
    Target target([](double x) { return x < 0.3 ? -1.0 : 1.0; });
    TSGoalSeek seeker;
    seeker.seekPointWithTarget(target, nullptr, 0.1);
    seeker.seekPointWithTarget(target, nullptr, 0.9);
    ASSERT_EQ(seeker.seekBisectionWithTarget(target, nullptr), TSGoalSeek::Success);
    EXPECT_NEAR(seeker.root(), 0.3, 1e-15);
    EXPECT_LT(target.evaluated.size(), 2u + 160u);
}

TEST(TSFinancialGoalSeekTest, BisectionFindsASmoothRoot)
{
    Target target([](double x) { return std::cos(x) - x; });
    TSGoalSeek seeker;
    seeker.seekPointWithTarget(target, nullptr, 0);
    seeker.seekPointWithTarget(target, nullptr, 2);
    ASSERT_EQ(seeker.seekBisectionWithTarget(target, nullptr), TSGoalSeek::Success);
    EXPECT_NEAR(seeker.root(), 0.7390851332151607, 1e-15);
}

TEST(TSFinancialGoalSeekTest, BisectionStopsAfter160Steps)
{
    // No value at the midpoint: the bracket never narrows.
    Target target([](double x) { return x - 1; });
    TSGoalSeek seeker;
    seeker.seekPointWithTarget(target, nullptr, 0);
    seeker.seekPointWithTarget(target, nullptr, 2);
    target.failAt = 1;
    EXPECT_EQ(seeker.seekBisectionWithTarget(target, nullptr), TSGoalSeek::Failure);
    EXPECT_FALSE(seeker.haveRoot());
}

TEST(TSFinancialGoalSeekTest, TheUserDataIsHandedBack)
{
    struct Shifted : TSGoalSeekTarget {
        int calcRateFWithGuess(double x, double& result, void* userData) override
        {
            result = x - *static_cast<double*>(userData);
            return 0;
        }
    } target;
    double shift = 4.5;
    TSGoalSeek seeker;
    ASSERT_EQ(seeker.seekNewtonWithTarget(target, &shift, 1), TSGoalSeek::Success);
    EXPECT_NEAR(seeker.root(), 4.5, 1e-12);
}
