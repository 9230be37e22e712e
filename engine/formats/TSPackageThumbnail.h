#pragma once

class QImage;
class TSDocument;

// The preview a package carries: the first page of the first visible sheet (of its print
// range, when it has one) as printed, scaled so that its longer side is 512 pixels.
class TSPackageThumbnail {
public:
    static constexpr int LongerSide = 512;
    // A null image without a sheet, or where no picture can be drawn (no graphical
    // application is running).
    static QImage thumbnail(TSDocument* document);
    // The size of the scaled picture of a page.
    static void scaledSize(double width, double height, int* scaledWidth, int* scaledHeight);
};
