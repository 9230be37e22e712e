#pragma once

#include "TSNumericResult.h"

#include <span>

// The numbers behind the financial functions, in double precision (LEGALFEES in single
// precision). Arguments come in the functions' own order, already read as numbers (an
// empty or non-numeric argument as 0); defaults are those of the absent optional
// arguments. Argument counts and text arguments are the function nodes' business; the
// value tests that decide a result (a zero life, a period past the end...) are made here.
//
// Cash-flow sign convention: money paid out is negative, money received positive.
class TSFinancialMath {
public:
    TSFinancialMath() = delete;

    // Equal payments at a constant rate. ptype: payments at the start of each period
    // whenever it is non-zero. A count below 1 never compounds.
    // "#DIV/0!" for nper 0; IPMT and PPMT: "#NUM!" for per > nper, tested first.
    static TSNumericResult fv(double rate, double nper, double pmt, double pv = 0, double ptype = 0);
    static TSNumericResult pmt(double rate, double nper, double pv, double fv = 0, double ptype = 0);
    static TSNumericResult pv(double rate, double nper, double pmt, double fv = 0, double ptype = 0);
    // "#DIV/0!" for rate 0.
    static TSNumericResult nper(double rate, double pmt, double pv, double fv = 0, double ptype = 0);
    // With payments at the start, the first period carries no interest, so
    // ipmt + ppmt = pmt for every period.
    static TSNumericResult ipmt(double rate, double per, double nper, double pv, double fv = 0, double ptype = 0);
    static TSNumericResult ppmt(double rate, double per, double nper, double pv, double fv = 0, double ptype = 0);

    // The rate per period that balances the payments, found by TSGoalSeek from guess.
    // Here ptype is truncated after limiting it to 1: 1 means the start of the period,
    // 0 the end, a negative integer weights the payments by (1 + rate * ptype).
    // "#DIV/0!" for nper 0, "#NUM!" when no rate is found.
    static TSNumericResult rate(double nper, double pmt, double pv, double fv = 0, double ptype = 0, double guess = 0.1);

    // The counted values (numbers only, in order) discounted from one period on.
    static TSNumericResult npv(double rate, std::span<const double> values);
    // The net value of cashFlows at rate, negated when the first flow is positive so that
    // it falls as the rate rises.
    static double irrCalc(std::span<const double> cashFlows, double rate);
    // Steps from guess until irrCalc changes sign, then halves to a net value within
    // 1e-7. "#NUM!" without a sign change or convergence, or for a rate of -1.
    static TSNumericResult irr(std::span<const double> cashFlows, double guess = 0.1);

    // Depreciation. "#NUM!" for a zero life, period (DB, DDB, SYD) or factor (DDB, VDB).
    // DB: month's integer part must lie in 1..12; a period past the life (past life + 1
    // when the first year is not whole) is "#NUM!". A period counts by its integer part.
    static TSNumericResult db(double cost, double salvage, double life, double period, double month = 12);
    static TSNumericResult ddb(double cost, double salvage, double life, double period, double factor = 2);
    static TSNumericResult sln(double cost, double salvage, double life);
    static TSNumericResult syd(double cost, double salvage, double life, double period);
    // Declining balance from startPeriod to endPeriod (fractions count pro rata), never
    // switching to straight line, capped at cost - salvage. "#NUM!" for a start below 0 or
    // after the end, or an end after the life.
    static TSNumericResult vdb(double cost, double salvage, double life, double startPeriod, double endPeriod,
                               double factor = 2);

    // The statutory fee for an amount in dispute at a fee rate, from anwaltsgebuehren,
    // computed in single precision. "#NUM!" for a fee rate of 0.
    static TSNumericResult legalFees(double disputeAmount, double feeRate = 1);
};

// (1 + x)^y and (1 + x)^y - 1, accurate for x near 0.
double pow1p(double x, double y);
double pow1pm1(double x, double y);
