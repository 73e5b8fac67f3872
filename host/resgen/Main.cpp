// gui-resgen: draws the GUI's artwork with the toolkit's drawing layer and
// writes it as PNG files, packed into the GUI image resource container, plus
// the files of the sample board's own volume.  Run by the build:
//   gui-resgen OUTPUT_DIR
// writes OUTPUT_DIR/GuiImages.bin, OUTPUT_DIR/png/<id>.png and
// OUTPUT_DIR/volume/invalid.png.  Every picture is made here from shapes;
// nothing is copied from elsewhere.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/rtl/Rtl.h"
#include "gui/gfx/Gfx.h"
#include "host/core/Firmware.h"
#include "host/gui/ImageContainer.h"
#include "host/gui/PngFiles.h"

namespace {

// The palette: one accent, two neutrals, the focus yellow, white.
constexpr UINT32 kAccent = 0xFF2E7DD7;
constexpr UINT32 kAccentDark = 0xFF1D5AA6;
constexpr UINT32 kDark = 0xFF1E2430;
constexpr UINT32 kMid = 0xFF8A94A6;
constexpr UINT32 kLight = 0xFFE8ECF2;
constexpr UINT32 kFocus = 0xFFF2B700;
constexpr UINT32 kWhite = 0xFFFFFFFF;
constexpr UINT32 kAlert = 0xFFD64545;

GFX_PAINT Fill(UINT32 Color) {
  GFX_PAINT Paint;
  GfxPaintInit(&Paint);
  Paint.Color = Color;
  Paint.AntiAlias = TRUE;
  return Paint;
}

GFX_PAINT Stroke(UINT32 Color, float Width) {
  GFX_PAINT Paint = Fill(Color);
  Paint.Style = GFX_STYLE_STROKE;
  Paint.StrokeWidth = Width;
  return Paint;
}

// Draws a Width x Height picture and returns its PNG bytes.
std::vector<uint8_t> Picture(INT32 Width, INT32 Height, const std::function<void(CGfxCanvas *)> &Draw) {
  CGfxBitmap *Bitmap = CGfxBitmap::Create(Width, Height);
  CGfxCanvas *Canvas = CGfxCanvas::Create(Bitmap);
  Draw(Canvas);
  Canvas->Destroy();
  std::vector<uint8_t> Png = host::EncodePremultipliedPng(Bitmap->Width(), Bitmap->Height(), Bitmap->Pixels());
  if (Png.empty()) {
    std::fprintf(stderr, "gui-resgen: PNG encoding failed\n");
    std::exit(1);
  }
  Bitmap->Release();
  return Png;
}

void Polygon(CGfxCanvas *Canvas, std::vector<GFX_POINT> Points, const GFX_PAINT &Paint) {
  Canvas->DrawPolygon(Points.data(), (UINT32)Points.size(), &Paint);
}

void Arrow(CGfxCanvas *C) {
  std::vector<GFX_POINT> Shape = {{2, 1}, {2, 19}, {6.5f, 15}, {9.5f, 22}, {12.5f, 20.8f}, {9.5f, 14}, {15.5f, 14}};
  Polygon(C, Shape, Fill(kWhite));
  Polygon(C, Shape, Stroke(kDark, 1.5f));
}

void Hand(CGfxCanvas *C) {
  // A hand pointing up: the index finger, three folded fingers, the thumb.
  GFX_PAINT Skin = Fill(kWhite);
  GFX_PAINT Edge = Stroke(kDark, 1.4f);
  GFX_RECT Finger = {7.5f, 1, 11.5f, 14};
  GFX_RECT Palm = {7, 9.5f, 20.5f, 23};
  GFX_RECT Thumb = {2.5f, 12, 9, 16.5f};
  for (const GFX_RECT *Part : {&Thumb, &Finger, &Palm}) {
    C->DrawRoundRect(Part, 2, &Skin);
  }
  C->DrawRoundRect(&Thumb, 2, &Edge);
  C->DrawRoundRect(&Finger, 2, &Edge);
  C->DrawRoundRect(&Palm, 3, &Edge);
  GFX_RECT Joint = {8.2f, 10.2f, 10.8f, 13.5f};  // hides the finger's edge inside the palm
  C->DrawRect(&Joint, &Skin);
  GFX_PAINT Crease = Stroke(kMid, 1);
  C->DrawLine(12, 10.5f, 12, 14.5f, &Crease);
  C->DrawLine(15.2f, 10.5f, 15.2f, 14.5f, &Crease);
  C->DrawLine(18, 11, 18, 14.5f, &Crease);
}

void Gear(CGfxCanvas *C, UINT32 Color) {
  GFX_PAINT Paint = Fill(Color);
  for (int Tooth = 0; Tooth < 8; Tooth++) {
    C->Save();
    C->Rotate(Tooth * 45.0f, 16, 16);
    GFX_RECT R = {13.5f, 2, 18.5f, 8};
    C->DrawRoundRect(&R, 1, &Paint);
    C->Restore();
  }
  C->DrawCircle(16, 16, 10, &Paint);
  GFX_PAINT Hole = Fill(0);
  Hole.Mode = GFX_MODE_CLEAR;
  C->DrawCircle(16, 16, 4, &Hole);
}

void FanBlades(CGfxCanvas *C, float Cx, float Cy, float Radius, float Angle, UINT32 Color = kAccent) {
  GFX_PAINT Ring = Stroke(kMid, 2.5f);
  C->DrawCircle(Cx, Cy, Radius, &Ring);
  GFX_PAINT Blade = Fill(Color);
  for (int Index = 0; Index < 3; Index++) {
    C->Save();
    C->Rotate(Angle + Index * 120.0f, Cx, Cy);
    std::vector<GFX_POINT> Shape = {{Cx, Cy - 3},
                                    {Cx + Radius * 0.35f, Cy - Radius * 0.95f},
                                    {Cx + Radius * 0.75f, Cy - Radius * 0.55f},
                                    {Cx + 3, Cy}};
    Polygon(C, Shape, Blade);
    C->Restore();
  }
  GFX_PAINT Hub = Fill(kDark);
  C->DrawCircle(Cx, Cy, Radius * 0.18f, &Hub);
}

constexpr float kPi = 3.14159265f;

// The point at Degrees (0 along +x, clockwise on the screen) on a circle.
GFX_POINT OnCircle(float Cx, float Cy, float Radius, float Degrees) {
  float Angle = Degrees * kPi / 180;
  return {Cx + Radius * std::cos(Angle), Cy + Radius * std::sin(Angle)};
}

void Arc(CGfxCanvas *C, float Cx, float Cy, float Radius, float From, float To, const GFX_PAINT &Paint) {
  std::vector<GFX_POINT> Points;
  int Steps = (int)std::ceil(std::fabs(To - From) / 6) + 1;
  for (int Step = 0; Step <= Steps; Step++) {
    Points.push_back(OnCircle(Cx, Cy, Radius, From + (To - From) * Step / Steps));
  }
  C->DrawPolyline(Points.data(), (UINT32)Points.size(), &Paint);
}

// A water pump: the round housing, its outlet pipe and a drop inside.
void Pump(CGfxCanvas *C) {
  GFX_PAINT Pipe = Fill(kMid);
  GFX_RECT Outlet = {18, 2, 30, 8};
  C->DrawRoundRect(&Outlet, 2, &Pipe);
  GFX_PAINT Housing = Fill(kDark);
  C->DrawCircle(15, 17, 12.5f, &Housing);
  GFX_PAINT Edge = Stroke(kMid, 2.5f);
  C->DrawCircle(15, 17, 12.5f, &Edge);
  GFX_PAINT Water = Fill(kAccent);
  Polygon(C, {{15, 8}, {20.5f, 17}, {9.5f, 17}}, Water);
  C->DrawCircle(15, 19, 5.6f, &Water);
  GFX_PAINT Shine = Fill(0xB0FFFFFF);
  C->DrawCircle(13, 20, 1.6f, &Shine);
}

// The system-tuning modes, in the order of the mode list: their colour
// (that of the mode button's text) and how far each drives the board.
struct TUNING_LOOK {
  UINT32 Color;
  float Level;
};
constexpr TUNING_LOOK kTuningLooks[4] = {
    {0xFF6CE55A, 0.2f},  // power saving
    {kLight, 0.5f},      // normal
    {kAlert, 0.88f},     // optimal
    {kFocus, 0.65f},     // customized
};

// A mode's wide strip: a level meter of rising bars, lit up to the mode's
// level; the customized mode's bars follow a curve of their own.  The
// middle lies under the mode's dial.
void TuningStrip(CGfxCanvas *C, int Mode) {
  const TUNING_LOOK &Look = kTuningLooks[Mode];
  constexpr int kBars = 16;
  GFX_PAINT Off = Fill(0x408A94A6);
  GFX_PAINT On = Fill(Look.Color);
  for (int Bar = 0; Bar < kBars; Bar++) {
    float Share = (Bar + 1) / (float)kBars;
    float Height = 14 + 58 * Share;
    if (Mode == 3) {
      Height = 30 + 24 * (float)std::sin(Bar * 0.9f) + 10 * Share;
    }
    float X = 8 + Bar * 17.5f;
    GFX_RECT R = {X, 84 - Height, X + 11, 84};
    C->DrawRoundRect(&R, 2, Share <= Look.Level + 0.01f || Mode == 3 ? &On : &Off);
  }
  GFX_PAINT Base = Fill(kMid);
  GFX_RECT Floor = {6, 87, 290, 89};
  C->DrawRect(&Floor, &Base);
}

// A mode's dial: a gauge whose arc and needle stand at the mode's level; the
// customized mode shows a gear in place of the needle.
void TuningDial(CGfxCanvas *C, int Mode) {
  const TUNING_LOOK &Look = kTuningLooks[Mode];
  GFX_PAINT Face = Fill(kDark);
  C->DrawCircle(48, 48, 46, &Face);
  GFX_PAINT Rim = Stroke(kMid, 2);
  C->DrawCircle(48, 48, 46, &Rim);
  constexpr float kFrom = 135, kSweep = 270;
  GFX_PAINT Track = Stroke(0x608A94A6, 8);
  Arc(C, 48, 48, 34, kFrom, kFrom + kSweep, Track);
  GFX_PAINT Value = Stroke(Look.Color, 8);
  Arc(C, 48, 48, 34, kFrom, kFrom + kSweep * Look.Level, Value);
  GFX_PAINT Tick = Stroke(kLight, 2);
  for (int Mark = 0; Mark <= 4; Mark++) {
    float At = kFrom + kSweep * Mark / 4;
    GFX_POINT Inner = OnCircle(48, 48, 24, At);
    GFX_POINT Outer = OnCircle(48, 48, 28, At);
    C->DrawLine(Inner.X, Inner.Y, Outer.X, Outer.Y, &Tick);
  }
  if (Mode == 3) {
    C->Save();
    C->Translate(32, 32);
    Gear(C, Look.Color);
    C->Restore();
    C->DrawCircle(48, 48, 4.5f, &Face);  // the gear's hole shows the face
    return;
  }
  GFX_POINT Tip = OnCircle(48, 48, 26, kFrom + kSweep * Look.Level);
  GFX_PAINT Needle = Stroke(Look.Color, 3.5f);
  C->DrawLine(48, 48, Tip.X, Tip.Y, &Needle);
  GFX_PAINT Hub = Fill(Look.Color);
  C->DrawCircle(48, 48, 6, &Hub);
  GFX_PAINT HubEdge = Stroke(kDark, 2);
  C->DrawCircle(48, 48, 6, &HubEdge);
}

// A card slot of the board, Lanes wide, seen from above with or without a
// graphics card in it; Warned marks a card in a slot not recommended for it.
void CardSlot(CGfxCanvas *C, int Lanes, BOOLEAN Card, BOOLEAN Warned) {
  float Length = Lanes >= 16 ? 112 : Lanes >= 4 ? 52 : 26;
  GFX_PAINT Socket = Fill(kDark);
  GFX_RECT Slot = {4, 34, 4 + Length, 44};
  C->DrawRoundRect(&Slot, 2, &Socket);
  GFX_PAINT Edge = Stroke(Card ? kLight : kMid, 1.5f);
  C->DrawRoundRect(&Slot, 2, &Edge);
  GFX_PAINT Key = Fill(Card ? kLight : kMid);
  GFX_RECT Notch = {15, 34, 17, 44};
  C->DrawRect(&Notch, &Key);
  if (!Card) {
    GFX_PAINT Pins = Stroke(0x808A94A6, 1);
    C->DrawLine(20, 39, 4 + Length - 4, 39, &Pins);
    return;
  }
  UINT32 Board = Warned ? kAlert : kAccent;
  GFX_PAINT Pcb = Fill(Board);
  GFX_RECT Body = {2, 4, 118, 36};
  C->DrawRoundRect(&Body, 3, &Pcb);
  GFX_PAINT Shroud = Fill(Warned ? 0xFF8E2E2E : kAccentDark);
  GFX_RECT Cover = {8, 8, 112, 32};
  C->DrawRoundRect(&Cover, 3, &Shroud);
  for (float Cx : {36.0f, 84.0f}) {
    FanBlades(C, Cx, 20, 10, 20, kLight);
  }
  GFX_PAINT Fingers = Fill(kFocus);
  GFX_RECT Contacts = {20, 36, 110, 39};
  C->DrawRect(&Contacts, &Fingers);
  if (Warned) {
    Polygon(C, {{60, 9}, {71, 31}, {49, 31}}, Fill(kFocus));
    GFX_PAINT Mark = Fill(kDark);
    GFX_RECT Bar = {59, 15, 61, 25};
    C->DrawRect(&Bar, &Mark);
    C->DrawCircle(60, 28, 1.3f, &Mark);
  }
}

void Button(CGfxCanvas *C, UINT32 Top, UINT32 Bottom, UINT32 Border) {
  GFX_POINT Start = {0, 0};
  GFX_POINT End = {0, 40};
  UINT32 Colors[2] = {Top, Bottom};
  CGfxShader *Shader = CGfxShader::CreateLinear(&Start, &End, Colors, nullptr, 2, GFX_TILE_CLAMP);
  GFX_PAINT Paint = Fill(0xFF000000);
  Paint.Shader = Shader;
  GFX_RECT R = {1, 1, 159, 39};
  C->DrawRoundRect(&R, 8, &Paint);
  Shader->Release();
  GFX_PAINT Edge = Stroke(Border, 2);
  C->DrawRoundRect(&R, 8, &Edge);
}

void Knob(CGfxCanvas *C, float Angle) {
  GFX_POINT Center = {20, 18};
  UINT32 Colors[2] = {kLight, kMid};
  CGfxShader *Shader = CGfxShader::CreateRadial(&Center, 26, Colors, nullptr, 2, GFX_TILE_CLAMP);
  GFX_PAINT Paint = Fill(0xFF000000);
  Paint.Shader = Shader;
  C->DrawCircle(24, 24, 21, &Paint);
  Shader->Release();
  GFX_PAINT Edge = Stroke(kDark, 2);
  C->DrawCircle(24, 24, 21, &Edge);
  C->Save();
  C->Rotate(Angle, 24, 24);
  GFX_PAINT Mark = Stroke(kAccent, 3);
  C->DrawLine(24, 24, 24, 8, &Mark);
  C->Restore();
}

// A 28 x 28 check box, ticked or not, its frame yellow when focused.
void CheckBox(CGfxCanvas *C, BOOLEAN Ticked, BOOLEAN Focused) {
  GFX_RECT Box = {3, 3, 25, 25};
  GFX_PAINT Face = Fill(Ticked ? kAccent : kDark);
  C->DrawRect(&Box, &Face);
  GFX_PAINT Edge = Stroke(Focused ? kFocus : kMid, 2);
  C->DrawRect(&Box, &Edge);
  if (Ticked) {
    GFX_PAINT Tick = Stroke(kWhite, 3);
    C->DrawLine(8, 14, 12, 19, &Tick);
    C->DrawLine(12, 19, 20, 9, &Tick);
  }
}

// A 21 x 21 point of the fan-curve chart.
void ChartPoint(CGfxCanvas *C, UINT32 Ring) {
  GFX_PAINT Face = Fill(kAlert);
  C->DrawCircle(10.5f, 10.5f, 7, &Face);
  GFX_PAINT Edge = Stroke(Ring, 2);
  C->DrawCircle(10.5f, 10.5f, 8.5f, &Edge);
}

void Background(CGfxCanvas *C, INT32 Width, INT32 Height) {
  GFX_POINT Start = {0, 0};
  GFX_POINT End = {0, (float)Height};
  UINT32 Colors[2] = {0xFF26303F, 0xFF12161D};
  CGfxShader *Shader = CGfxShader::CreateLinear(&Start, &End, Colors, nullptr, 2, GFX_TILE_CLAMP);
  GFX_PAINT Paint = Fill(0xFF000000);
  Paint.Shader = Shader;
  GFX_RECT All = {0, 0, (float)Width, (float)Height};
  C->DrawRect(&All, &Paint);
  Shader->Release();
  GFX_PAINT Grid = Stroke(0x18FFFFFF, 0);
  for (INT32 X = 0; X < Width; X += 32) C->DrawLine((float)X, 0, (float)X, (float)Height, &Grid);
  for (INT32 Y = 0; Y < Height; Y += 32) C->DrawLine(0, (float)Y, (float)Width, (float)Y, &Grid);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui-resgen OUTPUT_DIR\n");
    return 2;
  }
  std::filesystem::path Out = argv[1];
  std::filesystem::create_directories(Out / "png");
  std::filesystem::create_directories(Out / "volume");

  host::Firmware Platform;
  gST = Platform.SystemTable();
  gBS = Platform.BootServices();
  gRT = Platform.RuntimeServices();

  std::map<uint16_t, std::vector<uint8_t>> Images;
  Images[2560] = Picture(24, 24, Arrow);
  Images[2561] = Picture(24, 24, Hand);
  Images[2600] = Picture(32, 32, [](CGfxCanvas *C) { Gear(C, kLight); });
  Images[2601] = Picture(32, 32, [](CGfxCanvas *C) {
    GFX_PAINT Disc = Fill(kAccent);
    C->DrawCircle(16, 16, 14, &Disc);
    GFX_PAINT Mark = Fill(kWhite);
    GFX_RECT Stem = {14, 13, 18, 25};
    C->DrawRoundRect(&Stem, 1.5f, &Mark);
    C->DrawCircle(16, 8.5f, 2.2f, &Mark);
  });
  Images[2602] = Picture(32, 32, [](CGfxCanvas *C) {
    Polygon(C, {{16, 2}, {30.5f, 28}, {1.5f, 28}}, Fill(kFocus));
    GFX_PAINT Mark = Fill(kDark);
    GFX_RECT Bar = {14.5f, 10, 17.5f, 20};
    C->DrawRoundRect(&Bar, 1.2f, &Mark);
    C->DrawCircle(16, 24, 1.8f, &Mark);
  });
  Images[2603] = Picture(32, 32, [](CGfxCanvas *C) { FanBlades(C, 16, 16, 14, 0); });
  Images[2604] = Picture(32, 32, [](CGfxCanvas *C) {
    GFX_PAINT Case = Fill(kMid);
    GFX_RECT Body = {3, 5, 29, 27};
    C->DrawRoundRect(&Body, 3, &Case);
    GFX_PAINT Platter = Fill(kLight);
    C->DrawCircle(14, 16, 8, &Platter);
    GFX_PAINT Spindle = Fill(kDark);
    C->DrawCircle(14, 16, 2, &Spindle);
    GFX_PAINT Led = Fill(kAccent);
    C->DrawCircle(25, 23, 1.6f, &Led);
  });
  Images[2605] = Picture(32, 32, [](CGfxCanvas *C) {
    GFX_PAINT Pin = Fill(kMid);
    for (int Index = 0; Index < 4; Index++) {
      float At = 8.5f + Index * 5;
      GFX_RECT Top = {At - 1, 2, At + 1, 8};
      GFX_RECT Bottom = {At - 1, 24, At + 1, 30};
      GFX_RECT Left = {2, At - 1, 8, At + 1};
      GFX_RECT Right = {24, At - 1, 30, At + 1};
      C->DrawRect(&Top, &Pin);
      C->DrawRect(&Bottom, &Pin);
      C->DrawRect(&Left, &Pin);
      C->DrawRect(&Right, &Pin);
    }
    GFX_PAINT Die = Fill(kDark);
    GFX_RECT Body = {6, 6, 26, 26};
    C->DrawRoundRect(&Body, 2, &Die);
    GFX_PAINT Core = Fill(kAccent);
    GFX_RECT Inner = {11, 11, 21, 21};
    C->DrawRect(&Inner, &Core);
  });
  // The controls' own icons: the tree's expand and collapse triangles and
  // its row action (plain and under the pointer), the value field's marker
  // (plain and under the pointer), and the history graph's fill.
  Images[599] = Picture(12, 12, [](CGfxCanvas *C) { Polygon(C, {{1, 3}, {11, 3}, {6, 10}}, Fill(kLight)); });
  Images[600] = Picture(12, 12, [](CGfxCanvas *C) { Polygon(C, {{3, 1}, {10, 6}, {3, 11}}, Fill(kLight)); });
  Images[602] = Picture(10, 14, [](CGfxCanvas *C) { Polygon(C, {{1, 7}, {9, 1}, {9, 13}}, Fill(kMid)); });
  Images[603] = Picture(10, 14, [](CGfxCanvas *C) { Polygon(C, {{1, 7}, {9, 1}, {9, 13}}, Fill(kFocus)); });
  Images[604] = Picture(10, 10, [](CGfxCanvas *C) {
    GFX_PAINT Mark = Stroke(kMid, 2);
    C->DrawLine(2, 2, 8, 8, &Mark);
    C->DrawLine(8, 2, 2, 8, &Mark);
  });
  Images[605] = Picture(10, 10, [](CGfxCanvas *C) {
    GFX_PAINT Mark = Stroke(kAlert, 2);
    C->DrawLine(2, 2, 8, 8, &Mark);
    C->DrawLine(8, 2, 2, 8, &Mark);
  });
  Images[1838] = Picture(64, 64, [](CGfxCanvas *C) {
    GFX_POINT Start = {0, 0};
    GFX_POINT End = {0, 64};
    UINT32 Colors[2] = {0xC02E7DD7, 0x202E7DD7};
    CGfxShader *Shader = CGfxShader::CreateLinear(&Start, &End, Colors, nullptr, 2, GFX_TILE_CLAMP);
    GFX_PAINT Paint = Fill(0xFF000000);
    Paint.Shader = Shader;
    GFX_RECT All = {0, 0, 64, 64};
    C->DrawRect(&All, &Paint);
    Shader->Release();
  });
  // The animated image's frames, a fan turning one blade step (120
  // degrees) per run: six frames (1839 to 1844) at speed and ten (1845 to
  // 1854) when slow.  The control shows them from the highest id down.
  for (int Frames : {6, 10}) {
    uint16_t First = Frames == 6 ? 1839 : 1845;
    for (int Frame = 0; Frame < Frames; Frame++) {
      float Angle = 120.0f * (Frames - 1 - Frame) / Frames;
      Images[(uint16_t)(First + Frame)] =
          Picture(32, 32, [Angle](CGfxCanvas *C) { FanBlades(C, 16, 16, 14, Angle); });
    }
  }
  // The fan list's still images: a stopped fan, and a pump (also shown for
  // the flow sensors).
  Images[1837] = Picture(32, 32, [](CGfxCanvas *C) { FanBlades(C, 16, 16, 14, 0, kMid); });
  Images[2585] = Picture(32, 32, Pump);
  // The system-tuning pictures by mode: the dials (1796 to 1799, 96 x 96)
  // over the wide strips (1800 to 1803, 296 x 96).
  for (int Mode = 0; Mode < 4; Mode++) {
    Images[(uint16_t)(1796 + Mode)] = Picture(96, 96, [Mode](CGfxCanvas *C) { TuningDial(C, Mode); });
    Images[(uint16_t)(1800 + Mode)] = Picture(296, 96, [Mode](CGfxCanvas *C) { TuningStrip(C, Mode); });
  }
  // The card-slot page's status images: 0x811 a card in a slot not
  // recommended, 0x813 an empty slot, 0x814 a card, 0x815 a narrow slot,
  // 0x816 an x1 slot.
  Images[0x811] = Picture(120, 48, [](CGfxCanvas *C) { CardSlot(C, 16, TRUE, TRUE); });
  Images[0x813] = Picture(120, 48, [](CGfxCanvas *C) { CardSlot(C, 16, FALSE, FALSE); });
  Images[0x814] = Picture(120, 48, [](CGfxCanvas *C) { CardSlot(C, 16, TRUE, FALSE); });
  Images[0x815] = Picture(120, 48, [](CGfxCanvas *C) { CardSlot(C, 4, FALSE, FALSE); });
  Images[0x816] = Picture(120, 48, [](CGfxCanvas *C) { CardSlot(C, 1, FALSE, FALSE); });
  // The tuning wizard's introduction: a gauge with its needle near the top
  // of the scale.
  Images[2323] = Picture(300, 300, [](CGfxCanvas *C) {
    GFX_PAINT Ring = Stroke(kMid, 10);
    C->DrawCircle(150, 150, 120, &Ring);
    for (int Tick = 0; Tick <= 10; Tick++) {
      double Angle = 3.14159265358979 * (0.75 + 1.5 * Tick / 10);
      GFX_PAINT Mark = Stroke(Tick >= 8 ? kFocus : kLight, 4);
      C->DrawLine(150 + 95 * (float)std::cos(Angle), 150 + 95 * (float)std::sin(Angle),
                  150 + 110 * (float)std::cos(Angle), 150 + 110 * (float)std::sin(Angle), &Mark);
    }
    double Needle = 3.14159265358979 * (0.75 + 1.5 * 0.85);
    GFX_PAINT Hand = Stroke(kFocus, 6);
    C->DrawLine(150, 150, 150 + 85 * (float)std::cos(Needle), 150 + 85 * (float)std::sin(Needle), &Hand);
    GFX_PAINT Hub = Fill(kFocus);
    C->DrawCircle(150, 150, 12, &Hub);
  });
  Images[2700] = Picture(160, 40, [](CGfxCanvas *C) { Button(C, 0xFF3A4556, 0xFF2A3240, kMid); });
  Images[2701] = Picture(160, 40, [](CGfxCanvas *C) { Button(C, 0xFF4A8FE0, kAccent, kFocus); });
  Images[2702] = Picture(160, 40, [](CGfxCanvas *C) { Button(C, kAccentDark, 0xFF164A8A, kFocus); });
  // The K-Fan page: chart points (normal, hover, focused) and check boxes
  // (unticked, unticked focused, ticked, ticked focused).
  Images[0x403] = Picture(21, 21, [](CGfxCanvas *C) { ChartPoint(C, kWhite); });
  Images[0x404] = Picture(21, 21, [](CGfxCanvas *C) { ChartPoint(C, kAccent); });
  Images[0x405] = Picture(21, 21, [](CGfxCanvas *C) { ChartPoint(C, kFocus); });
  Images[2720] = Picture(28, 28, [](CGfxCanvas *C) { CheckBox(C, FALSE, FALSE); });
  Images[2721] = Picture(28, 28, [](CGfxCanvas *C) { CheckBox(C, FALSE, TRUE); });
  Images[2722] = Picture(28, 28, [](CGfxCanvas *C) { CheckBox(C, TRUE, FALSE); });
  Images[2723] = Picture(28, 28, [](CGfxCanvas *C) { CheckBox(C, TRUE, TRUE); });
  Images[2710] = Picture(48, 48, [](CGfxCanvas *C) { Knob(C, -120); });
  Images[2711] = Picture(48, 48, [](CGfxCanvas *C) { Knob(C, 120); });
  Images[2800] = Picture(1024, 768, [](CGfxCanvas *C) { Background(C, 1024, 768); });
  Images[2801] = Picture(400, 300, [](CGfxCanvas *C) {
    GFX_RECT Panel = {0, 0, 400, 300};
    GFX_PAINT Paint = Fill(0xB01E2430);
    C->DrawRoundRect(&Panel, 12, &Paint);
    GFX_RECT Edge = {1, 1, 399, 299};
    GFX_PAINT Line = Stroke(0x60FFFFFF, 1);
    C->DrawRoundRect(&Edge, 11, &Line);
  });
  // Indexed images: a fan turning (120 degrees in 30 frames) and a busy
  // spinner.
  for (int Frame = 0; Frame < 30; Frame++) {
    Images[(uint16_t)(2385 + Frame)] =
        Picture(64, 64, [Frame](CGfxCanvas *C) { FanBlades(C, 32, 32, 28, Frame * 4.0f); });
    Images[(uint16_t)(2415 + Frame)] = Picture(48, 48, [Frame](CGfxCanvas *C) {
      for (int Dot = 0; Dot < 12; Dot++) {
        int Age = (Dot - Frame * 12 / 30 + 24) % 12;
        GFX_PAINT Paint = Fill(((UINT32)(255 - Age * 18) << 24) | (kAccent & 0xFFFFFF));
        C->Save();
        C->Rotate(Dot * 30.0f, 24, 24);
        GFX_RECT R = {22, 3, 26, 13};
        C->DrawRoundRect(&R, 2, &Paint);
        C->Restore();
      }
    });
  }

  for (const auto &[Id, Png] : Images) {
    host::WriteHostFile((Out / "png" / (std::to_string(Id) + ".png")).string(), Png);
  }
  host::WriteHostFile((Out / "GuiImages.bin").string(), host::PackImageContainer(Images));

  // The board volume's placeholder: a grey tile with a red cross.
  std::vector<uint8_t> Invalid = Picture(16, 16, [](CGfxCanvas *C) {
    GFX_RECT Tile = {0, 0, 16, 16};
    GFX_PAINT Grey = Fill(kMid);
    C->DrawRect(&Tile, &Grey);
    GFX_PAINT Cross = Stroke(kAlert, 2);
    C->DrawLine(3, 3, 13, 13, &Cross);
    C->DrawLine(13, 3, 3, 13, &Cross);
  });
  host::WriteHostFile((Out / "volume" / "invalid.png").string(), Invalid);
  GfxPurgeFontCaches();
  return 0;
}
