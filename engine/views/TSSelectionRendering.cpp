// A selection drawn for the clipboard's picture forms, through the bare off-screen view.

#include "TSSelection.h"

#include "TSRawView.h"

#include <QByteArray>

QByteArray TSSelection::dataWithPDF()
{
    return TSRawView(this).dataWithPDF();
}

QByteArray TSSelection::dataWithEPS()
{
    return TSRawView(this).dataWithEPS();
}

QByteArray TSSelection::dataWithTIFF()
{
    return TSRawView(this).dataWithTIFF();
}
