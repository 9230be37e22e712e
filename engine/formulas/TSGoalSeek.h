#pragma once

// The function y = f(x) whose root a TSGoalSeek looks for. Each call writes its value
// through result and answers 0, or any other status when the function has no value at x
// (the seeker then treats the point as unusable and passes the status on where it stops).
// userData is whatever the caller gave the seeker, handed back unchanged.
class TSGoalSeekTarget {
public:
    virtual ~TSGoalSeekTarget() = default;

    virtual int calcRateFWithGuess(double x, double& result, void* userData) = 0;

    // Whether calcRateDFWithGuess gives f'(x); when it does not, the seeker
    // differentiates numerically.
    virtual bool answersCalcRateDF() const { return false; }
    virtual int calcRateDFWithGuess(double x, double& result, void* userData);
};

// Finds a root of a target function: a point where f is zero (or not a number) or, when
// the search closes in on a sign change, one end of the closed bracket.
//
// A seeker serves one search. Every point it evaluates is recorded as the best positive
// or negative point so far, so a failed Newton search leaves a bracket that
// seekBisectionWithTarget can finish. Once a root is set every seek answers Success at
// once; nothing is ever reset.
//
// Usage: create, narrow the bounds with setxmin/setxmax, seekNewtonWithTarget from a
// guess; on failure probe more points with seekPointWithTarget until havexpos() and
// havexneg() both hold, then seekBisectionWithTarget; read root() after a Success.
//
// Every seek answers Success (0, a root is set), Failure (1), or the non-zero status the
// target answered. Points outside [xmin, xmax] are never evaluated, except the squared
// probe of the polish after Newton's method has converged.
class TSGoalSeek {
public:
    static constexpr int Success = 0;
    static constexpr int Failure = 1;

    TSGoalSeek() = default;

    double xmin() const { return m_xmin; }
    void setxmin(double xmin) { m_xmin = xmin; }
    double xmax() const { return m_xmax; }
    void setxmax(double xmax) { m_xmax = xmax; }
    bool havexpos() const { return m_havexpos; }
    bool havexneg() const { return m_havexneg; }
    bool haveRoot() const { return m_haveRoot; }
    // 0 while no root has been found.
    double root() const { return m_root; }

    // Newton's method from guess, at most 100 steps, to a relative step below
    // precision / 2; a converged point is polished and then bracketed to the end.
    int seekNewtonWithTarget(TSGoalSeekTarget& target, void* userData, double guess);
    // Evaluates and records one point: Success only when f is zero (or not a number)
    // there, Failure otherwise, also when the point was recorded.
    int seekPointWithTarget(TSGoalSeekTarget& target, void* userData, double x);
    // Closes the bracket between the recorded positive and negative points, cycling
    // Ridders' method, midpoints and Newton steps, at most 160 steps. Failure without
    // both points.
    int seekBisectionWithTarget(TSGoalSeekTarget& target, void* userData);

private:
    bool updateWithGuess(double x, double y);
    int calcFakeDFWithTarget(TSGoalSeekTarget& target, double x, double& result, double step, void* userData);
    int seekNewtonPolishWithTarget(TSGoalSeekTarget& target, void* userData, double x0, double y0);

    double m_xmin = -1e10;
    double m_xmax = 1e10;
    double m_precision = 1e-10;
    bool m_havexpos = false;
    double m_xpos = 0.0;
    double m_ypos = 0.0;
    bool m_havexneg = false;
    double m_xneg = 0.0;
    double m_yneg = 0.0;
    bool m_haveRoot = false;
    double m_root = 0.0;
};
