// The colours the setup's screens share, so that the Advanced Mode screen,
// the dashboard and the pages and dialogs over them stay one look.
#pragma once

#define SCREEN_BG 0xFF0D1117
#define BAND_BG 0xFF151C26
#define PANEL_BG 0xFF131922
#define ACCENT 0xFFF2B134
#define TEXT_WHITE 0xFFE6EAF0
#define TEXT_DIM 0xFF8A95A5
#define LINE 0xFF2A3442
#define BUTTON_BG 0xFF1C2431
#define BUTTON_FOCUS 0xFF2C3A4E

// The windows over a screen (dialogs, reviews, tool lists).
#define WINDOW_BG 0xFF18202B
#define LIST_BG 0xFF11161E
#define WINDOW_BUTTON_BG 0xFF243042
