// Every colour and every spacing the window is drawn with, named for what each is for: the theme
// (src/app/theme.cpp) makes the palette of them, the page's widgets (page_widgets.cpp) draw their
// boundaries, paddings, links and scroll bars with them, and the page's layout
// (main_page_view.cpp) spaces its panels, sections and rows with them. Sizes are in pixels.
// Threads: constants; any thread.
#pragma once

#include <QColor>

namespace brightpass::page_look {

// The page and its text. Placeholders and disabled texts are the text colour dimmed.
inline const QColor PAGE(0x20, 0x22, 0x25);
inline const QColor TEXT = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
inline const QColor PLACEHOLDER_TEXT = TEXT.darker(150);
inline const QColor DISABLED_TEXT = TEXT.darker(170);

// Text inputs are a shade lighter than the page; Qt's alternate base (for views that stripe their
// rows) a little less.
inline const QColor FIELD = PAGE.lighter(130);
inline const QColor ALTERNATE_FIELD = PAGE.lighter(115);
// Choice lists and check boxes: a neutral shade (Qt's button colour; push buttons have their own).
inline const QColor NEUTRAL_CONTROL(0x36, 0x39, 0x3F);
// The line around every text input, list and check box. The theme's own frames are shades of the
// page colour, too faint to find a field by; this grey stands out from the page more than 4.5 : 1.
inline const QColor BOUNDARY(0x8B, 0x8E, 0x94);

// The primary colour: the Save and Flash Next buttons, and a selected entry.
inline const QColor PRIMARY(0x5E, 0x7C, 0xE2);
inline const QColor ON_PRIMARY(Qt::white);
inline const QColor PRIMARY_DISABLED = PRIMARY.darker(200);
inline const QColor ON_PRIMARY_DISABLED(0x9A, 0x9A, 0x9A);
// The secondary button (Clear): a subdued grey instead of the primary colour.
inline const QColor SECONDARY(0x4A, 0x4E, 0x55);
inline const QColor ON_SECONDARY = TEXT;
// A warning red: the palette's bright text.
inline const QColor DANGER(0xC3, 0x42, 0x3F);

// The support links: text in the link colour, lighter under the pointer.
inline const QColor LINK(0x00, 0x66, 0xCC);
inline const QColor LINK_HOVER(0x85, 0x9E, 0xBC);

// The scroll bars' handle, and the handle under the pointer or dragged.
inline const QColor SCROLL_HANDLE(0x5B, 0x5F, 0x66);
inline const QColor SCROLL_HANDLE_ACTIVE(0x76, 0x7A, 0x82);

// Inputs, lists, buttons and links keep this much room between their edges and their text on
// every side.
inline constexpr int FIELD_PADDING = 5;
// The distance between two lines of text, as a multiple of the text's size.
inline constexpr double LINE_HEIGHT = 1.3;
// The rounding of a field's boundary.
inline constexpr double BOUNDARY_RADIUS = 2;
// A check box's box, and the room between it and its caption.
inline constexpr int CHECK_BOX_SIZE = 15;
inline constexpr int CHECK_BOX_CAPTION_GAP = 10;
// Thin scroll bars, all handle (rounded at its ends), no arrows.
inline constexpr int SCROLL_BAR_WIDTH = 10;
inline constexpr int SCROLL_HANDLE_MIN_LENGTH = 24;

// The window: the information panel on the left, the form panel on the right, this far apart.
inline constexpr int PANEL_GAP = 20;
// The information panel's room on its right, within its share.
inline constexpr int INFORMATION_RIGHT_PADDING = 30;
// The logo stands this far below the top; the panel's texts and the logo start this far in.
inline constexpr int LOGO_TOP = 20;
inline constexpr int INFORMATION_INDENT = 15;
// The version lines start further in, under the logo's lettering.
inline constexpr int VERSION_INDENT = 25;
// Between the versions, the preparation text and the support links.
inline constexpr int INFORMATION_GAP = 50;
// Above the support links' introduction, and the links' further indent.
inline constexpr int SUPPORT_TOP = 5;
inline constexpr int SUPPORT_LINK_INDENT = 10;
// The support links' fixed widths (an address longer than that is cut; the tool tip shows it whole).
inline constexpr int WEBSITE_LINK_WIDTH = 200;
inline constexpr int EMAIL_LINK_WIDTH = 160;

// The form panel: the introduction stands this far below the top, the warning this far below it,
// and the form this far below the warning.
inline constexpr int INTRODUCTION_TOP = 40;
inline constexpr int WARNING_TOP = 20;
inline constexpr int FORM_TOP = 50;
// The form's scroll area grows no wider than this.
inline constexpr int FORM_MAX_WIDTH = 900;
// The form's left padding (the owner notice below it starts there too) and its bottom padding.
inline constexpr int FORM_INDENT = 50;
inline constexpr int FORM_BOTTOM_PADDING = 20;
// Between the form's scroll area and the owner notice, and below the notice.
inline constexpr int OWNER_NOTICE_TOP = 20;
inline constexpr int OWNER_NOTICE_BOTTOM = 20;

// Between a section's title and its first row.
inline constexpr int HEADING_GAP = 20;
// The enrolment section's title stands this far below the Wi-Fi and proxy sections.
inline constexpr int ENROLMENT_HEADING_TOP = 10;
// Between one row of the form and the next question.
inline constexpr int ROW_GAP = 10;
// The EAP rows stand this far in from the Wi-Fi section's other rows.
inline constexpr int EAP_INDENT = 20;
// Save and Clear: this far apart, and their row's right padding, which moves the pair half of it
// left of the centre.
inline constexpr int BUTTON_GAP = 15;
inline constexpr int BUTTONS_RIGHT_PADDING = 100;

}  // namespace brightpass::page_look
