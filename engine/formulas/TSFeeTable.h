#pragma once

// One band of a fee table: above threshold, every started step of the amount adds
// increment to base, the fee at the threshold.
struct TSFeeTableRow {
    float threshold;
    float step;
    float base;
    float increment;
};

// A statutory fee table, bands ordered by falling threshold.
struct TSFeeTable {
    static constexpr int MaximumRows = 8;

    float defaultFee;  // for amounts not above any threshold
    float minimumFee;
    int numberOfRows;
    TSFeeTableRow rows[MaximumRows];
};

// The lawyers' fee table (25 up to 300, eight bands, at least 10).
extern const TSFeeTable anwaltsgebuehren;

// The fee for amount at a multiple rate of the full fee, in single precision.
float gebuehr(const TSFeeTable* table, float amount, float rate);
// One band step: ceil(a / b) * c.
float zwischenwert(float a, float b, float c);
