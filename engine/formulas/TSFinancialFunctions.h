#pragma once

#include "TSFunctionCategories.h"

// The financial functions. Each checks its arguments in order (an error value raises that
// error, a text "#VALUE!", a forbidden zero "#NUM!"), reads them as numbers (an empty or
// non-numeric argument as 0, an absent optional one as its default) and hands them to
// TSFinancialMath. A result that is no finite number is "#NUM!".

#define TS_FINANCIAL_FUNCTION(Class, Name)                          \
    TS_FUNCTION_CLASS(Class, TSFuncFinancial, Name)                 \
    static const TSParameterDescriptions* parameterDescriptions();  \
    static bool validateParameter(TSExprList* parameter);           \
    double doubleValue() const override;

// FV(rate; nper; pmt; pv; ptype): the future value of equal payments. ptype: payments at
// the start of each period whenever it is non-zero.
class TSFuncFv : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncFv, "FV")
};

// PMT(rate; nper; pv; fv; ptype): the payment per period.
class TSFuncPmt : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncPmt, "PMT")
};

// PV(rate; nper; pmt; fv; ptype): the present value.
class TSFuncPv : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncPv, "PV")
};

// NPER(rate; pmt; pv; fv; ptype): the number of periods.
class TSFuncNPer : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncNPer, "NPER")
};

// IPMT(rate; per; nper; pv; fv; ptype) and PPMT: the interest and the principal part of
// period per's payment; they add up to PMT.
class TSFuncIPmt : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncIPmt, "IPMT")
};

class TSFuncPPmt : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncPPmt, "PPMT")
};

// RATE(nper; pmt; pv; fv; ptype; guess): the rate per period, found by a goal seek.
class TSFuncRate : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncRate, "RATE")
};

// IRR(values; guess): the internal rate of return of the numbers among values.
class TSFuncIrr : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncIrr, "IRR")
};

// NPV(drate; value; ...): the numbers among the values, discounted from one period on.
class TSFuncNpv : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncNpv, "NPV")
};

// DB(cost; salvage; life; period; dmonth): fixed-declining balance.
class TSFuncDb : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncDb, "DB")
};

// DDB(cost; salvage; life; period; factor): declining balance at factor / life.
class TSFuncDdb : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncDdb, "DDB")
};

// SLN(cost; salvage; life): straight line.
class TSFuncSln : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncSln, "SLN")
};

// SYD(cost; salvage; life; period): sum of the years' digits.
class TSFuncSyd : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncSyd, "SYD")
};

// VDB(cost; salvage; life; start_period; end_period; factor; no_switch): declining balance
// over a span of periods. Formulas cannot call it (it is no built-in function); stored
// nodes still decode.
class TSFuncVdb : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncVdb, "VDB")
};

// LEGALFEES(dispute_amount; fee_rate): the statutory lawyers' fee, in single precision.
class TSFuncLegalFees : public TSFuncFinancial {
    TS_FINANCIAL_FUNCTION(TSFuncLegalFees, "LEGALFEES")
};
