#include "TSFeeTable.h"

#include <algorithm>
#include <cmath>

const TSFeeTable anwaltsgebuehren = {
    25.0f,
    10.0f,
    8,
    {
        {500000.0f, 50000.0f, 2996.0f, 150.0f},
        {200000.0f, 30000.0f, 1816.0f, 118.0f},
        {50000.0f, 15000.0f, 1046.0f, 77.0f},
        {25000.0f, 5000.0f, 686.0f, 72.0f},
        {10000.0f, 3000.0f, 486.0f, 40.0f},
        {5000.0f, 1000.0f, 301.0f, 37.0f},
        {1500.0f, 500.0f, 105.0f, 28.0f},
        {300.0f, 300.0f, 25.0f, 20.0f},
    },
};

float zwischenwert(float a, float b, float c)
{
    return std::ceil(a / b) * c;
}

float gebuehr(const TSFeeTable* table, float amount, float rate)
{
    float fee = table->defaultFee;
    const int rows = std::clamp(table->numberOfRows, 0, TSFeeTable::MaximumRows);
    for (int i = 0; i < rows; ++i) {
        const TSFeeTableRow& row = table->rows[i];
        if (amount > row.threshold) {
            fee = zwischenwert(amount - row.threshold, row.step, row.increment) + row.base;
            break;
        }
    }
    fee = fee * rate;
    return std::max(table->minimumFee, fee);
}
