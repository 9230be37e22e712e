#pragma once

class QPaintDevice;

// The sheet measures in points and draws one point to one unit (in a PDF a point; on screen
// the view's transform makes a unit as many pixels as the screen's resolution and the zoom
// say). Text laid out against this 72-dpi device keeps that scale, so a 12-point font is 12
// units high wherever it is drawn, and grows with the screen only through that transform.
QPaintDevice* pointDevice();
