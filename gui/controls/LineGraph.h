// The line graph (node type 1016): either a filled history graph of the
// samples its owner appends (the dashboard's temperature history: an image
// clipped to the area under the samples, and the samples as a line), or a
// thumbnail of one fan curve of a fan-curve record.  It sends the refresh
// event (23) on each tick of a refresh timer its owner takes for it.
//
// Choices fixed here:
// - The sample buffer has room for SampleCount + 1 samples (attribute 303,
//   the scaled width); owners fill at most SampleCapacity() of them.
// - A full-scale value of 0 (a settings record not filled yet) draws no
//   history rather than dividing by it.
// - Attributes 361 and 387 carry pointers; a NULL one copies nothing.
#pragma once

#include "FanCurveRecord.h"
#include "Uefi.h"
#include "gui/anim/TimerService.h"
#include "gui/controls/InteractiveControl.h"

#define GUI_NODE_TYPE_LINE_GRAPH 1016
#define LINE_GRAPH_FILL_IMAGE 1838
#define LINE_GRAPH_LINE_COLOR 0x77FFFFFF
#define LINE_GRAPH_SETTINGS_SIZE 16

class CLineGraph : public CInteractiveControl, public CTimerClient {
 public:
  // Count 2 (the creator drops one), its widget on Parent.  NULL when no
  // widget can be had.
  static CLineGraph *Create(CWidget *Parent);

  VOID DrawContent(CGfxCanvas *Canvas) override;
  VOID ApplyAttributes(ATTRIBUTE_RECORD *List) override;
  VOID OnTimerTick() override;
  // The samples the buffer holds (0 without one).
  UINT64 SampleCapacity() const { return Samples != NULL ? SampleCount + 1 : 0; }
  // The 8 vertices of the selected curve in curve mode; FALSE when the
  // selector names none.  The manual curve first takes its second point's
  // duty as its first (in the graph's copy).
  BOOLEAN CurveVertices(GFX_POINT *Out);

  UINT32 RefreshTimerId;
  UINT16 *Samples;
  UINT64 SampleCount;
  UINT8 Settings[LINE_GRAPH_SETTINGS_SIZE];
  FAN_CURVE_RECORD Record;
  INT32 OriginX, OriginY;
  UINT32 CurveColor;

 protected:
  explicit CLineGraph(CWidget *Parent);
  ~CLineGraph() override;

 private:
  VOID DrawHistory(CGfxCanvas *Canvas);
};
