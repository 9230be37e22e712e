#pragma once

// Whom a print view tells about the job it prints (the program's document, which shows the
// progress): the number of pages once it is known, and each page as it is about to print.
// A delegate that does not care about one of them keeps the default, which does nothing.
class TSPrintViewDelegate {
public:
    virtual ~TSPrintViewDelegate() = default;
    // Pages location .. location + length - 1 (location is 1).
    virtual void printViewPageRange(int location, int length)
    {
        (void)location;
        (void)length;
    }
    virtual void printViewRectForPage(int page) { (void)page; }
};
