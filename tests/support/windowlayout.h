#pragma once

// Where the window's controls are, in client pixels at 100 % scaling (a
// 96 dpi screen), as the form lays them out; the same on X and under Wine.

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <array>
#include <cstddef>

namespace layout {

inline constexpr QSize kClientSize{507, 668};

inline constexpr QPoint kSend{120 + 75 / 2, 8 + 25 / 2};
// "Download Successful", in green, which blinks once an upload is complete.
inline constexpr QRect kCompletionLabel{216, 12, 152, 16};
inline constexpr QRgb kCompletionGreen = 0x008000;

// The port list's text field, whose right-click menu chooses the serial port.
inline constexpr QPoint kPortListText{24 + 30, 8 + 21 / 2};

// The status line along the bottom; a click at kStatusLineText hits its first
// line of text, one at kStatusLineMiddle the middle of that line.
inline constexpr QRect kStatusLine{24, 597, 473, 69};
inline constexpr QPoint kStatusLineText{24 + 12, 597 + 8};
inline constexpr QPoint kStatusLineMiddle{24 + 473 / 2, 597 + 16 / 2};

// The fields of LNB panel 2, whose group box is at 210, 232.
inline constexpr QRect kLnb2Name{210 + 88, 232 + 16, 73, 21};
inline constexpr QRect kLnb2LowLof{210 + 88, 232 + 40, 57, 21};

// The grids draw their cells inside a frame of a pixel or two; the middle of
// a cell is inside it whatever that frame's exact width.
inline constexpr int kGridFrame = 1;

inline QPoint satelliteCell(int row)
{
    constexpr int left = 24, top = 64, rowHeight = 16;
    return {left + kGridFrame + 50 + 105 / 2, top + kGridFrame + row * rowHeight + rowHeight / 2};
}

inline QPoint transponderCell(int column, int row)
{
    constexpr int left = 184, top = 64, rowHeight = 18;
    constexpr std::array<int, 4> widths{50, 87, 37, 86};
    int x = left + kGridFrame;
    for (int before = 0; before < column; ++before)
        x += widths[static_cast<std::size_t>(before)];
    return {x + widths[static_cast<std::size_t>(column)] / 2, top + kGridFrame + row * rowHeight + rowHeight / 2};
}

}  // namespace layout
