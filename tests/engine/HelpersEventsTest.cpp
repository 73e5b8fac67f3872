// Named events, timer events and variable reads into pool buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/helpers/EngineHelpers.h"
#include "host/rt/Variables.h"
#include "support/EngineTest.h"

namespace {

const EFI_GUID kEventGuid = {0x71202EEE, 0x5F53, 0x40D9, {0xAB, 0x3D, 0x9E, 0x0C, 0x26, 0xD9, 0x66, 0x57}};
const EFI_GUID kVendorGuid = {0x11112222, 0x3333, 0x4444, {0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}};

VOID EFIAPI CountNotify(EFI_EVENT Event, VOID *Context) { ++*(int *)Context; }

class EventHelpersTest : public testing_support::EngineTest {};

TEST_F(EventHelpersTest, SignalNamedEventFiresAProtocolNotify) {
  int Fired = 0;
  EFI_EVENT Listener = nullptr;
  ASSERT_EQ(Bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountNotify, &Fired, &Listener), EFI_SUCCESS);
  VOID *Registration = nullptr;
  ASSERT_EQ(Bs()->RegisterProtocolNotify(&kEventGuid, Listener, &Registration), EFI_SUCCESS);

  EXPECT_EQ(SignalNamedEvent(&kEventGuid), EFI_SUCCESS);
  EXPECT_EQ(Fired, 1);
  EXPECT_EQ(Fw().protocols().CountOf(kEventGuid), 0u) << "the interface is gone again";
  EXPECT_EQ(SignalNamedEvent(&kEventGuid), EFI_SUCCESS);
  EXPECT_EQ(Fired, 2);
  Bs()->CloseEvent(Listener);
}

TEST_F(EventHelpersTest, SignalNamedEventWithoutListeners) {
  EXPECT_EQ(SignalNamedEvent(&kEventGuid), EFI_SUCCESS);
  EXPECT_EQ(Fw().protocols().CountOf(kEventGuid), 0u);
}

TEST_F(EventHelpersTest, CreateTimerEventArmsTheTimer) {
  int Fired = 0;
  EFI_EVENT Timer = nullptr;
  ASSERT_EQ(CreateTimerEvent(&Timer, CountNotify, &Fired, TimerRelative, 1000, TPL_CALLBACK), EFI_SUCCESS);
  ASSERT_NE(Timer, nullptr);
  Fw().events().Advance(999);
  EXPECT_EQ(Fired, 0);
  Fw().events().Advance(1);
  EXPECT_EQ(Fired, 1);

  EFI_EVENT Plain = nullptr;
  ASSERT_EQ(CreateTimerEvent(&Plain, nullptr, nullptr, TimerPeriodic, 500, TPL_CALLBACK), EFI_SUCCESS);
  for (const host::EventInfo &Info : Fw().events().List()) {
    if (Info.Event == Plain) {
      EXPECT_EQ(Info.Type, EVT_TIMER) << "no notify type without a notify function";
    } else if (Info.Event == Timer) {
      EXPECT_EQ(Info.Type, EVT_TIMER | EVT_NOTIFY_SIGNAL);
    }
  }
  Fw().events().Advance(500);
  EXPECT_EQ(Bs()->CheckEvent(Plain), EFI_SUCCESS);

  EXPECT_EQ(CloseEventAndNull(&Timer), EFI_SUCCESS);
  EXPECT_EQ(Timer, nullptr);
  EXPECT_EQ(CloseEventAndNull(&Plain), EFI_SUCCESS);
  EXPECT_EQ(CloseEventAndNull(&Plain), EFI_SUCCESS) << "an empty holder is fine";
  EXPECT_EQ(CloseEventAndNull(nullptr), EFI_SUCCESS);
}

TEST_F(EventHelpersTest, CreateTimerEventClosesTheEventWhenSetTimerFails) {
  size_t OpenBefore = Fw().events().OpenCount();
  Fw().faults().Fail("SetTimer", EFI_DEVICE_ERROR);
  EFI_EVENT Timer = (EFI_EVENT)0x1;
  int Fired = 0;
  EXPECT_EQ(CreateTimerEvent(&Timer, CountNotify, &Fired, TimerRelative, 10, TPL_CALLBACK), EFI_DEVICE_ERROR);
  EXPECT_EQ(Timer, nullptr);
  EXPECT_EQ(Fw().events().OpenCount(), OpenBefore);
}

class VariableHelpersTest : public testing_support::EngineTest {};

TEST_F(VariableHelpersTest, GetVariableAllocReadsIntoABufferOneByteLonger) {
  const UINT32 Attributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  Fw().variables().Put(u"Lang", kVendorGuid, Attributes, {'e', 'n', 'g'});
  UINTN Size = 0;
  UINT32 ReadAttributes = 0;
  CHAR8 *Value = (CHAR8 *)GetVariableAlloc(u"Lang", &kVendorGuid, &ReadAttributes, &Size);
  ASSERT_NE(Value, nullptr);
  EXPECT_EQ(Size, 3u);
  EXPECT_EQ(ReadAttributes, Attributes);
  EXPECT_STREQ(Value, "eng") << "the extra byte terminates the value";
  EXPECT_EQ(Fw().pool().Find(Value)->Size, 4u);
  FreePoolAndNull(&Value);

  // Size and attributes are optional.
  Value = (CHAR8 *)GetVariableAlloc(u"Lang", &kVendorGuid, nullptr, nullptr);
  EXPECT_NE(Value, nullptr);
  FreePoolAndNull(&Value);
}

TEST_F(VariableHelpersTest, GetVariableAllocFailures) {
  UINTN Size = 7;
  EXPECT_EQ(GetVariableAlloc(u"Missing", &kVendorGuid, nullptr, &Size), nullptr);
  EXPECT_EQ(Size, 0u);

  Fw().variables().Put(u"Data", kVendorGuid, EFI_VARIABLE_BOOTSERVICE_ACCESS, {1, 2});
  Fw().faults().Fail("GetVariable", EFI_DEVICE_ERROR, 1);  // the read after the size query
  EXPECT_EQ(GetVariableAlloc(u"Data", &kVendorGuid, nullptr, &Size), nullptr);
  EXPECT_EQ(Size, 0u);

  Fw().pool().FailWhen([](EFI_MEMORY_TYPE, size_t, uint64_t) { return true; });
  EXPECT_EQ(GetVariableAlloc(u"Data", &kVendorGuid, nullptr, &Size), nullptr);
  Fw().pool().FailWhen(nullptr);
  // The pool balance at TearDown shows the buffer of the failed read was freed.
}

}  // namespace
