// Layouts: reference-counted objects attached to one host widget that
// arrange its children.  A widget takes a reference of its layout
// (CWidget::SetLayout) and releases it when it is destroyed; it tells the
// layout of removed children itself, while creators tell it of added ones
// (CWidget::OnChildAdded).  The concrete layouts (stack, tree, chart, wrap,
// slot) derive from this base.
#pragma once

#include "Uefi.h"
#include "engine/rtl/Rtl.h"

class CWidget;

class CLayout : public CRtlObject {
 public:
  // Places the children of Host.
  virtual VOID Arrange(CWidget *Host) = 0;
  virtual VOID ItemAdded(CWidget *Host, CWidget *Item) {}
  virtual VOID ItemRemoved(CWidget *Host, CWidget *Item) {}
  // Relinks Host's children in the order the layout keeps its items in
  // (layouts without an item order keep the chain).
  virtual VOID ApplyItemOrder(CWidget *Host) {}

  VOID AddRef() { ReferenceCount_++; }
  // The last reference destroys the layout.
  VOID Release() {
    if (ReferenceCount_ > 0 && --ReferenceCount_ == 0) {
      delete this;
    }
  }
  INT32 ReferenceCount() const { return ReferenceCount_; }

 protected:
  CLayout() : ReferenceCount_(1) {}
  virtual ~CLayout() = default;

 private:
  INT32 ReferenceCount_;
};
