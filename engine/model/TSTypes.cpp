#include "TSTypes.h"

const _TSSize TSZeroSize{0, 0};
