// One run of real UEFI firmware (OVMF) under QEMU for the tests: q35 with
// TCG, no network, no display window, a private copy of the firmware's
// variable store, a FAT drive made from a folder's files, the serial port
// captured to a file and QMP on a socket for keys and screen dumps.  The
// run is bounded: every wait has a deadline, all of them together end at
// the run's budget (counted from Start), and the machine is killed when the
// run object goes away.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ovmf_tests {

// Where the host has QEMU and OVMF; empty strings when it lacks one.
struct FirmwareTools {
  std::string Qemu;
  std::string Code;  // the firmware's code volume
  std::string Vars;  // its variable store template
  static FirmwareTools Find();
  bool Complete() const { return !Qemu.empty() && !Code.empty() && !Vars.empty(); }
};

class QemuRun {
 public:
  QemuRun(const FirmwareTools &Tools, const std::string &WorkDir);
  ~QemuRun();

  // The FAT drive of the run: each file under its name.  Before Start.
  bool MakeDrive(const std::vector<std::string> &Files, std::string *Error);
  bool Start(std::string *Error, double BudgetSeconds);
  // Waits until the serial output holds Text (counted from the start) or
  // the deadline (or the run's budget) passes; polls every 100 ms.
  bool WaitFor(const std::string &Text, double Seconds);
  // The first of Texts that appears; -1 on the deadline.
  int WaitForAny(const std::vector<std::string> &Texts, double Seconds);
  // Waits for the machine to switch itself off.
  bool WaitForExit(double Seconds);
  // QMP: one key (a QEMU key code name such as "esc", "ret", "spc").
  bool SendKey(const std::string &Key);
  // QMP: the screen as a PNG file.
  bool ScreenDump(const std::string &Path);
  // The serial output so far, escape sequences and carriage returns taken out.
  std::string Serial() const;
  // The lines of the serial output that begin with Prefix, without it.
  std::vector<std::string> Lines(const std::string &Prefix) const;
  // Copies a file of the FAT drive out (after the run).
  bool CopyFromDrive(const std::string &Name, const std::string &Path);
  void Kill();

 private:
  bool Qmp(const std::string &Command);
  bool ConnectQmp();

  FirmwareTools Tools_;
  std::string Dir_;
  std::string Drive_;
  pid_t Pid_ = -1;
  std::chrono::steady_clock::time_point End_;
  int Qmp_ = -1;
  std::string QmpBuffer_;
};

}  // namespace ovmf_tests
