#pragma once

class QPaintDevice;

// The sheet measures in points and draws one point to one unit at zoom 1 (on screen a pixel,
// in a PDF a point). Text laid out against this 72-dpi device keeps that scale, so a 12-point
// font is 12 units high wherever it is drawn, instead of growing with the screen's resolution.
QPaintDevice* pointDevice();
