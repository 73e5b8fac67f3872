// The line graph.
#include "gui/controls/LineGraph.h"

#include "engine/rtl/Rtl.h"
#include "gui/anim/RefreshTimer.h"
#include "gui/controls/FanCurveChart.h"
#include "gui/image/ImageCache.h"
#include "gui/widget/Widget.h"


CLineGraph::CLineGraph(CWidget *Parent)
    : CInteractiveControl(Parent),
      RefreshTimerId(TIMER_ID_NONE),
      Samples(NULL),
      SampleCount(0),
      Settings{},
      Record(),
      OriginX(0),
      OriginY(0),
      CurveColor(0) {}

CLineGraph::~CLineGraph() {
  CancelRefreshTimer(&RefreshTimerId);
  FreeBuffer((VOID **)&Samples);
}

CLineGraph *CLineGraph::Create(CWidget *Parent) {
  CLineGraph *Graph = new (RtlNoThrow) CLineGraph(Parent);
  if (Graph != NULL && Graph->GetWidget() == NULL) {
    delete Graph;
    return NULL;
  }
  return Graph;
}

VOID CLineGraph::OnTimerTick() { SendEvent(CONTROL_EVENT_REFRESH, 0, NULL); }

VOID CLineGraph::ApplyAttributes(ATTRIBUTE_RECORD *List) {
  CInteractiveControl::ApplyAttributes(List);
  for (const ATTRIBUTE_RECORD *Attribute = List; Attribute != NULL; Attribute = Attribute->Next) {
    switch (Attribute->Id) {
      case 303: {
        UINT64 Count = AttributeValue(Attribute, 4);
        UINT16 *Buffer = (UINT16 *)DxeAllocateZeroPool((UINTN)(Count + 1) * sizeof(UINT16));
        if (Buffer != NULL) {
          FreeBuffer((VOID **)&Samples);
          Samples = Buffer;
          SampleCount = Count;
        }
        break;
      }
      case 361: {
        const VOID *Source = AttributePointer(Attribute);
        if (Source != NULL) {
          CopyMem(&Record, Source, sizeof(Record));
        }
        break;
      }
      case 387: {
        const VOID *Source = AttributePointer(Attribute);
        if (Source != NULL) {
          CopyMem(Settings, Source, sizeof(Settings));
        }
        break;
      }
      case 364: OriginX = (INT32)AttributeValue(Attribute, 4); break;
      case 365: OriginY = (INT32)AttributeValue(Attribute, 4); break;
      case 389: CurveColor = AttributeValue(Attribute, 4); break;
      default: break;
    }
  }
  if (GetWidget() != NULL) {
    GetWidget()->SetShowImage(TRUE);
  }
}

/**
  Each sample i is the point (i, H - H x sample / M) (M the full scale,
  bytes 6-7 of the settings); the area under them, closed along the bottom
  edge, clips the fill image stretched over the widget, and the samples are
  drawn over it as a line.
**/
VOID CLineGraph::DrawHistory(CGfxCanvas *Canvas) {
  UINT16 FullScale = (UINT16)(Settings[6] | (Settings[7] << 8));
  if (FullScale == 0 || Samples == NULL || SampleCount == 0) {
    return;
  }
  INT64 H = GetWidget()->GetHeight();
  UINTN Count = (UINTN)SampleCount;
  // The samples, then the way back along the bottom edge.
  GFX_POINT *Points = (GFX_POINT *)RtlMalloc((Count + 2) * sizeof(GFX_POINT));
  if (Points == NULL) {
    return;
  }
  Points[0] = {0.0f, (float)H};
  for (UINTN Index = 0; Index < Count; Index++) {
    Points[1 + Index] = {(float)Index, (float)(H - H * (INT64)Samples[Index] / FullScale)};
  }
  Points[1 + Count] = {(float)(Count - 1), (float)H};
  CGfxBitmap *Fill = NULL;
  if (IdImages[VisualNormal].Guid != NULL) {
    Fill = LoadImageById(GetPlaceholderImage(), IdImages[VisualNormal].Guid, LINE_GRAPH_FILL_IMAGE);
  }
  if (Fill != NULL) {
    Canvas->Save();
    Canvas->ClipPath(Points, (UINT32)(Count + 2), FALSE);
    GFX_RECT Whole = {0, 0, (float)GetWidget()->GetWidth(), (float)H};
    Canvas->DrawBitmapRect(Fill, NULL, &Whole, NULL);
    Canvas->Restore();
  }
  GFX_PAINT Line;
  GfxPaintInit(&Line);
  Line.Style = GFX_STYLE_STROKE;
  Line.Color = LINE_GRAPH_LINE_COLOR;
  Canvas->DrawPolyline(Points + 1, (UINT32)Count, &Line);
  RtlFree(Points);
}

BOOLEAN CLineGraph::CurveVertices(GFX_POINT *Out) {
  FAN_CURVE *Curve = FanCurveOfMode(&Record, (INT32)Record.Profile);
  if (Curve == NULL || ContentWidget == NULL) {
    return FALSE;
  }
  if (Record.Profile == FAN_CURVE_MODE_MANUAL) {
    Curve->Y[0] = Curve->Y[1];
  }
  FanCurvePresetVertices(Curve, OriginX, OriginY, ContentWidget->GetHeight(), GetWidget()->GetWidth(), Out);
  return TRUE;
}

VOID CLineGraph::DrawContent(CGfxCanvas *Canvas) {
  DrawFrame(Canvas);
  if (GetWidget() == NULL) {
    return;
  }
  if (Settings[0] == 0) {
    DrawHistory(Canvas);
    return;
  }
  GFX_POINT Vertices[FAN_CURVE_VERTICES];
  if (CurveVertices(Vertices)) {
    GFX_PAINT Line;
    GfxPaintInit(&Line);
    Line.Style = GFX_STYLE_STROKE;
    Line.Color = CurveColor;
    Canvas->DrawPolyline(Vertices, FAN_CURVE_VERTICES, &Line);
  }
}
