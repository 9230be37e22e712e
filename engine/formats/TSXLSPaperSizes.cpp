#include "TSXLSPaperSizes.h"

namespace {

struct PaperSize {
    float width;
    float height;
};

// By BIFF8 paper-size index. Metric sizes are millimetres times 2.834571, inch sizes
// multiples of 72.
constexpr PaperSize Sizes[TSXLSPaperSizes::Count] = {
    {0, 0},                   // 0 undefined
    {612, 792},               // 1 Letter 8.5 x 11 in
    {612, 792},               // 2 Letter small
    {792, 1224},              // 3 Tabloid 11 x 17 in
    {1224, 792},              // 4 Ledger 17 x 11 in
    {612, 1008},              // 5 Legal 8.5 x 14 in
    {396, 612},               // 6 Statement 5.5 x 8.5 in
    {522, 756},               // 7 Executive 7.25 x 10.5 in
    {841.8677f, 1190.52f},    // 8 A3 297 x 420 mm
    {595.26f, 841.8677f},     // 9 A4 210 x 297 mm
    {595.26f, 841.8677f},     // 10 A4 small
    {419.5166f, 595.26f},     // 11 A5 148 x 210 mm
    {728.4849f, 1031.7841f},  // 12 B4 (JIS) 257 x 364 mm
    {515.892f, 728.4849f},    // 13 B5 (JIS) 182 x 257 mm
    {612, 936},               // 14 Folio 8.5 x 13 in
    {609.4329f, 779.5071f},   // 15 Quarto 215 x 275 mm
    {720, 1008},              // 16 10 x 14 in
    {792, 1224},              // 17 11 x 17 in
    {612, 792},               // 18 Note 8.5 x 11 in
    {279, 639.072f},          // 19 Envelope #9
    {297, 684},               // 20 Envelope #10
    {324, 747},               // 21 Envelope #11
    {342, 792},               // 22 Envelope #12
    {360, 828},               // 23 Envelope #14
    {1224, 1584},             // 24 C 17 x 22 in
    {1584, 2448},             // 25 D 22 x 34 in
    {2448, 3168},             // 26 E 34 x 44 in
    {311.8029f, 623.6057f},   // 27 Envelope DL 110 x 220 mm
    {459.2006f, 649.1169f},   // 28 Envelope C5 162 x 229 mm
    {918.4011f, 1298.2338f},  // 29 Envelope C3 324 x 458 mm
    {649.1169f, 918.4011f},   // 30 Envelope C4 229 x 324 mm
    {323.1411f, 459.2006f},   // 31 Envelope C6 114 x 162 mm
    {323.1411f, 649.1169f},   // 32 Envelope C6/C5 114 x 229 mm
    {708.6429f, 1000.6037f},  // 33 B4 (ISO) 250 x 353 mm
    {498.8846f, 708.6429f},   // 34 B5 (ISO) 176 x 250 mm
    {354.3214f, 498.8846f},   // 35 B6 (ISO) 125 x 176 mm
    {311.8029f, 651.9514f},   // 36 Envelope Italy 110 x 230 mm
    {279, 540},               // 37 Envelope Monarch
    {261, 468},               // 38 Envelope 6 3/4
    {1071, 792},              // 39 US standard fanfold 14 7/8 x 11 in
    {612, 864},               // 40 German standard fanfold 8.5 x 12 in
    {612, 936},               // 41 German legal fanfold 8.5 x 13 in
    {708.6429f, 1000.6037f},  // 42 B4 (ISO) 250 x 353 mm
    {283.4572f, 419.5166f},   // 43 Japanese postcard 100 x 148 mm
    {648, 792},               // 44 9 x 11 in
    {720, 792},               // 45 10 x 11 in
    {1080, 792},              // 46 15 x 11 in
    {623.6057f, 623.6057f},   // 47 Envelope invite 220 x 220 mm
    {0, 0},                   // 48 undefined
    {0, 0},                   // 49 undefined
};

} // namespace

QList<QSizeF> TSXLSPaperSizes::paperSizes()
{
    QList<QSizeF> sizes;
    sizes.reserve(Count);
    for (const PaperSize& size : Sizes)
        sizes.append(QSizeF(size.width, size.height));
    return sizes;
}
