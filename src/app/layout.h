#pragma once
// Where the window's controls sit: one table of places in the layout's units
// (units.h), and how each follows the client area where the window grows
// past its start-up size. The window is built by it and placed by it again
// at every resize. (Inside the detail panel the rows keep their places; the
// panel's own table is with its builder.)
#include <QRect>
#include <QSize>

namespace dosber {

// The client area at start-up, which is also its smallest size.
inline constexpr int clientwidth = 1248, clientheight = 685;

// The controls of the client area.
enum class control {
  ComboBox1,
  ComboBox2,
  SearchButton,
  CheckBox1,
  SaveButton,
  ExportButton,
  DBGrid1,
  Panel1,
  Label1,
  Edit1,
  Button1,
  TrackBar1
};

// What a control does with what the client area grows by.
enum class anchor {
  stays,     // keeps its place and size
  grows,     // keeps its place and takes the growth in width and height
  right,     // moves right by the growth in width, takes the growth in height
  down,      // moves down by the growth in height
  downwide,  // moves down by the growth in height, takes the growth in width
};

// How wide a control is.
enum class sizing {
  table,  // as the table says
  text,   // as the table says, or as its text where that is wider (a
          // caption keeps its place but grows where the system's font is
          // wider than the one the layout was made for)
  after,  // as its text, left units after the end of the control before it
          // in the table (the added buttons in the free room of the top row)
};

struct place {
  control which;
  int left, top, width, height;
  anchor follows;
  sizing wide;
};

inline constexpr place places[] = {
    {control::ComboBox1, 80, 32, 208, 28, anchor::stays, sizing::table},
    {control::ComboBox2, 360, 32, 213, 28, anchor::stays, sizing::table},
    {control::SearchButton, 584, 32, 96, 28, anchor::stays, sizing::table},
    {control::CheckBox1, 688, 36, 290, 24, anchor::stays, sizing::text},
    {control::SaveButton, 15, 32, 0, 28, anchor::stays, sizing::after},
    {control::ExportButton, 8, 32, 0, 28, anchor::stays, sizing::after},
    {control::DBGrid1, 8, 88, 648, 496, anchor::grows, sizing::table},
    {control::Panel1, 688, 88, 528, 579, anchor::right, sizing::table},
    {control::Label1, 32, 608, 102, 20, anchor::down, sizing::text},
    {control::Edit1, 152, 600, 296, 28, anchor::down, sizing::table},
    {control::Button1, 520, 597, 94, 31, anchor::down, sizing::table},
    {control::TrackBar1, 32, 641, 648, 31, anchor::downwide, sizing::table},
};

// The rectangle of a place in pixels, the client area grown by growth
// (pixels). textwidth: the width the control's text needs (sizing text and
// after); previous: the rectangle of the place before it in the table.
QRect placerect(const place& p, QSize growth, int textwidth, const QRect& previous);

// Where a window opens that was at saved when it last closed: there, moved
// and shrunk onto room (the screen's available area) where it does not fit,
// but never smaller than minimum; on a screen smaller than that, its top
// left corner stays on the screen, so that its title bar and menus can be
// reached. titlebar: the room kept above the window for its frame.
QRect savedrect(QRect saved, QSize minimum, QRect room, int titlebar);

}  // namespace dosber
