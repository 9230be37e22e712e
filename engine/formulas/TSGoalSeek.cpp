#include "TSGoalSeek.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

int TSGoalSeekTarget::calcRateDFWithGuess(double, double&, void*)
{
    return TSGoalSeek::Failure;
}

namespace {

// One side of the bracket: a point replaces the side's best once the other side is known
// only when it narrows the bracket, before that when it lies nearer zero.
void recordSide(bool& have, double& xSide, double& ySide, bool haveOther, double xOther, double x, double y)
{
    const bool better = !have || (haveOther ? std::fabs(x - xOther) < std::fabs(xSide - xOther) : std::fabs(y) < std::fabs(ySide));
    if (better) {
        have = true;
        xSide = x;
        ySide = y;
    }
}

} // namespace

// Answers true when the point is the root: f is zero there, or has no usable sign.
bool TSGoalSeek::updateWithGuess(double x, double y)
{
    if (y > 0) {
        recordSide(m_havexpos, m_xpos, m_ypos, m_havexneg, m_xneg, x, y);
        return false;
    }
    if (y < 0) {
        recordSide(m_havexneg, m_xneg, m_yneg, m_havexpos, m_xpos, x, y);
        return false;
    }
    m_haveRoot = true;
    m_root = x;
    return true;
}

int TSGoalSeek::seekPointWithTarget(TSGoalSeekTarget& target, void* userData, double x)
{
    if (m_haveRoot)
        return Success;
    if (x < m_xmin || x > m_xmax)
        return Failure;
    double y = 0.0;
    if (int status = target.calcRateFWithGuess(x, y, userData))
        return status;
    return updateWithGuess(x, y) ? Success : Failure;
}

// Central difference, one-sided where a bound cuts the interval.
int TSGoalSeek::calcFakeDFWithTarget(TSGoalSeekTarget& target, double x, double& result, double step, void* userData)
{
    double xl = x - step;
    if (xl < m_xmin)
        xl = x;
    double xr = x + step;
    if (xr > m_xmax)
        xr = x;
    if (xl == xr)
        return Failure;
    double yl = 0.0;
    if (int status = target.calcRateFWithGuess(xl, yl, userData))
        return status;
    double yr = 0.0;
    if (int status = target.calcRateFWithGuess(xr, yr, userData))
        return status;
    result = (yr - yl) / (xr - xl);
    return Success;
}

int TSGoalSeek::seekNewtonWithTarget(TSGoalSeekTarget& target, void* userData, double guess)
{
    if (m_haveRoot)
        return Success;
    const double tolerance = m_precision / 2;
    double lastDf = 1.0;
    double stepFactor = 1e-6;
    double x0 = guess;

    for (int iteration = 0; iteration < 100; ++iteration) {
        if (x0 < m_xmin || x0 > m_xmax)
            return Failure;
        double y0 = 0.0;
        if (int status = target.calcRateFWithGuess(x0, y0, userData))
            return status;
        if (updateWithGuess(x0, y0))
            return Success;

        double df = 0.0;
        int status;
        if (target.answersCalcRateDF()) {
            status = target.calcRateDFWithGuess(x0, df, userData);
        } else {
            double step;
            if (std::fabs(x0) < 1e-10)
                step = (m_havexpos && m_havexneg) ? std::fabs(m_xpos - m_xneg) / 1e6 : (m_xmax - m_xmin) / 1e6;
            else
                step = std::fabs(x0) * stepFactor;
            status = calcFakeDFWithTarget(target, x0, df, step, userData);
        }
        if (status)
            return status;

        const bool flat = df == 0;
        if (flat) {
            lastDf /= 2;
            if (std::fabs(lastDf) <= DBL_MIN)
                return Failure;
            df = lastDf;
        }

        // Before a bracket exists, overshoot a little so that the next point tends to
        // land on the other side of the root.
        const double x1 = (m_havexpos && m_havexneg) ? x0 - y0 / df : x0 - 1.000001 * y0 / df;
        const double stepsize = std::fabs(x1 - x0) / (std::fabs(x0) + std::fabs(x1));
        if (stepsize < tolerance) {
            seekNewtonPolishWithTarget(target, userData, x0, y0);
            return Success;
        }

        // A step taken from a guessed slope must at least bring f nearer zero.
        if (flat && iteration > 0) {
            if (x1 < m_xmin || x1 > m_xmax)
                return Failure;
            double y1 = 0.0;
            if (int status = target.calcRateFWithGuess(x1, y1, userData))
                return status;
            if (std::fabs(y1) >= 0.9 * std::fabs(y0))
                return Failure;
        }

        stepFactor = std::min(stepFactor, stepsize);
        x0 = x1;
        lastDf = df;
    }
    return Failure;
}

// After convergence: a few more Newton steps (and squared probes while they shrink f
// fast), then the bracketing search where a sign change is known. Every ratio is taken
// against the converged value y0. Always ends with a root set.
int TSGoalSeek::seekNewtonPolishWithTarget(TSGoalSeekTarget& target, void* userData, double x0, double y0)
{
    bool squareProbe = x0 != 0 && std::fabs(x0) < 1e10;
    double lastDf = 1.0;

    for (int pass = 0; pass < 20; ++pass) {
        if (squareProbe) {
            const double x1 = x0 * std::fabs(x0);
            double y1 = 0.0;
            if (target.calcRateFWithGuess(x1, y1, userData)) {
                squareProbe = false;
            } else {
                if (updateWithGuess(x1, y1))
                    return Success;
                const double ratio = std::fabs(y1 / y0);
                if (ratio >= 1) {
                    squareProbe = false;
                } else {
                    x0 = x1;
                    if (ratio <= 0.5)
                        continue;
                    squareProbe = false;
                }
            }
        }

        double df = 0.0;
        const int status = target.answersCalcRateDF() ? target.calcRateDFWithGuess(x0, df, userData)
                                                      : calcFakeDFWithTarget(target, x0, df, std::fabs(x0) / 1e6, userData);
        if (status || df == 0)
            df = lastDf;
        else
            lastDf = df;

        const double x1 = x0 - y0 / df;
        if (x1 < m_xmin || x1 > m_xmax)
            break;
        double y1 = 0.0;
        if (target.calcRateFWithGuess(x1, y1, userData))
            break;
        if (updateWithGuess(x1, y1))
            return Success;
        const double ratio = std::fabs(y1 / y0);
        if (ratio >= 1)
            break;
        x0 = x1;
        if (ratio > 0.5)
            break;
    }

    if (seekBisectionWithTarget(target, userData) != Success) {
        m_haveRoot = true;
        m_root = x0;
    }
    return Success;
}

int TSGoalSeek::seekBisectionWithTarget(TSGoalSeekTarget& target, void* userData)
{
    if (m_haveRoot)
        return Success;
    if (!m_havexpos || !m_havexneg)
        return Failure;

    const auto relativeWidth = [this] {
        return std::fabs(m_xpos - m_xneg) / (std::fabs(m_xpos) + std::fabs(m_xneg));
    };
    double stepsize = relativeWidth();
    int newtonStep = 0;

    for (int iteration = 0; iteration < 160; ++iteration) {
        const double midpoint = (m_xpos + m_xneg) / 2;
        double xmid = midpoint;
        const int method = iteration % 4;

        if (method == 0) {
            // Ridders' method through the midpoint.
            const double xm = midpoint;
            double ym = 0.0;
            if (target.calcRateFWithGuess(xm, ym, userData))
                continue;
            if (ym == 0) {
                updateWithGuess(xm, ym);
                return Success;
            }
            const double det = std::sqrt(ym * ym - m_ypos * m_yneg);
            if (det == 0)
                continue;
            xmid = xm + (xm - m_xpos) * ym / det;
        } else if (method == 2 && !(stepsize > 0.1)) {
            // A Newton step from one end or the middle, in turn, slightly overshot.
            double x = 0.0;
            double y = 0.0;
            switch (newtonStep++ % 4) {
            case 0:
                x = m_xpos;
                y = m_ypos;
                break;
            case 2:
                x = m_xneg;
                y = m_yneg;
                break;
            default:
                x = midpoint;
                if (target.calcRateFWithGuess(x, y, userData))
                    continue;
                break;
            }
            double df = 0.0;
            if (calcFakeDFWithTarget(target, x, df, std::fabs(m_xpos - m_xneg) / 1e6, userData) || df == 0)
                continue;
            xmid = x - 1.01 * y / df;
        }

        if ((xmid < m_xpos && xmid < m_xneg) || (xmid > m_xpos && xmid > m_xneg))
            xmid = midpoint;

        double ymid = 0.0;
        if (target.calcRateFWithGuess(xmid, ymid, userData))
            continue;
        if (updateWithGuess(xmid, ymid))
            return Success;

        stepsize = relativeWidth();
        if (stepsize >= DBL_EPSILON)
            continue;

        // The bracket has closed: take the point with the lowest value of the three.
        double x = xmid;
        double y = ymid;
        if (m_yneg < y) {
            x = m_xneg;
            y = m_yneg;
        }
        if (m_ypos < y)
            x = m_xpos;
        m_haveRoot = true;
        m_root = x;
        return Success;
    }
    return Failure;
}
