#include "ovmf/QemuRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace ovmf_tests {

namespace {

bool Exists(const std::string &Path) { return access(Path.c_str(), R_OK) == 0; }

std::string FindInPath(const std::string &Name) {
  const char *Path = std::getenv("PATH");
  std::stringstream Dirs(Path != nullptr ? Path : "/usr/bin:/bin");
  std::string Dir;
  while (std::getline(Dirs, Dir, ':')) {
    std::string Candidate = Dir + "/" + Name;
    if (access(Candidate.c_str(), X_OK) == 0) {
      return Candidate;
    }
  }
  return "";
}

// Starts a program (found on PATH) with its output into Log; -1 when it
// cannot be started.
pid_t Spawn(const std::vector<std::string> &Argv, const std::string &Log, int LogFlags) {
  pid_t Pid = fork();
  if (Pid == 0) {
    int Out = open(Log.c_str(), O_WRONLY | O_CREAT | LogFlags, 0644);
    if (Out >= 0) {
      dup2(Out, 1);
      dup2(Out, 2);
    }
    std::vector<char *> Args;
    for (const std::string &A : Argv) {
      Args.push_back(const_cast<char *>(A.c_str()));
    }
    Args.push_back(nullptr);
    execvp(Args[0], Args.data());
    _exit(127);
  }
  return Pid;
}

// Runs a program to its end, its output appended to Log; true on exit
// status 0.
bool RunTool(const std::vector<std::string> &Argv, const std::string &Log) {
  pid_t Pid = Spawn(Argv, Log, O_APPEND);
  int Status = 0;
  return Pid > 0 && waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

std::string ReadAll(const std::string &Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

// Terminal output without its control sequences: ESC [ ... final byte,
// ESC and one byte, and carriage returns.
std::string StripTerminal(const std::string &Raw) {
  std::string Out;
  for (size_t I = 0; I < Raw.size(); I++) {
    char C = Raw[I];
    if (C == '\x1b') {
      if (I + 1 < Raw.size() && Raw[I + 1] == '[') {
        I += 2;
        while (I < Raw.size() && !(Raw[I] >= '@' && Raw[I] <= '~')) {
          I++;
        }
      } else {
        I++;
      }
      continue;
    }
    if (C != '\r') {
      Out.push_back(C);
    }
  }
  return Out;
}

using Clock = std::chrono::steady_clock;

Clock::time_point Deadline(double Seconds) {
  return Clock::now() + std::chrono::milliseconds((int64_t)(Seconds * 1000));
}

}  // namespace

FirmwareTools FirmwareTools::Find() {
  FirmwareTools Tools;
  Tools.Qemu = FindInPath("qemu-system-x86_64");
  const char *Pairs[][2] = {{"/usr/share/OVMF/OVMF_CODE_4M.fd", "/usr/share/OVMF/OVMF_VARS_4M.fd"},
                            {"/usr/share/OVMF/OVMF_CODE.fd", "/usr/share/OVMF/OVMF_VARS.fd"}};
  for (const auto &Pair : Pairs) {
    if (Exists(Pair[0]) && Exists(Pair[1])) {
      Tools.Code = Pair[0];
      Tools.Vars = Pair[1];
      break;
    }
  }
  return Tools;
}

QemuRun::QemuRun(const FirmwareTools &Tools, const std::string &WorkDir) : Tools_(Tools), Dir_(WorkDir) {
  mkdir(Dir_.c_str(), 0755);
  Drive_ = Dir_ + "/drive.img";
}

QemuRun::~QemuRun() { Kill(); }

bool QemuRun::MakeDrive(const std::vector<std::string> &Files, std::string *Error) {
  unlink(Drive_.c_str());
  std::string Log = Dir_ + "/tools.log";
  // 32 MiB, FAT16, no partition table: the firmware's FAT driver takes the
  // whole disk.
  if (!RunTool({"mformat", "-i", Drive_, "-C", "-T", "65536", "-h", "4", "-s", "32", "::"}, Log)) {
    *Error = "mformat failed (is mtools installed?), see " + Log;
    return false;
  }
  for (const std::string &File : Files) {
    if (!RunTool({"mcopy", "-i", Drive_, File, "::/"}, Log)) {
      *Error = "mcopy of " + File + " failed, see " + Log;
      return false;
    }
  }
  return true;
}

bool QemuRun::Start(std::string *Error, double BudgetSeconds) {
  End_ = Deadline(BudgetSeconds);
  std::string Vars = Dir_ + "/vars.fd";
  if (!RunTool({"cp", Tools_.Vars, Vars}, Dir_ + "/tools.log")) {
    *Error = "cannot copy the variable store " + Tools_.Vars;
    return false;
  }
  std::string Serial = Dir_ + "/serial.log";
  std::string Socket = Dir_ + "/qmp.sock";
  unlink(Serial.c_str());
  unlink(Socket.c_str());
  std::vector<std::string> Argv = {
      Tools_.Qemu, "-machine", "q35,accel=tcg", "-m", "512", "-smp", "1",
      "-display", "none", "-vga", "std", "-nic", "none", "-monitor", "none", "-no-reboot",
      "-serial", "file:" + Serial, "-qmp", "unix:" + Socket + ",server=on,wait=off",
      "-drive", "if=pflash,format=raw,unit=0,readonly=on,file=" + Tools_.Code,
      "-drive", "if=pflash,format=raw,unit=1,file=" + Vars,
      "-drive", "file=" + Drive_ + ",format=raw,if=ide"};
  std::string Log = Dir_ + "/qemu.log";
  Pid_ = Spawn(Argv, Log, O_TRUNC);
  if (Pid_ < 0 || !ConnectQmp()) {
    *Error = "QEMU did not start, see " + Log + ": " + ReadAll(Log);
    Kill();
    return false;
  }
  return true;
}

bool QemuRun::ConnectQmp() {
  std::string Socket = Dir_ + "/qmp.sock";
  auto Until = Deadline(10);
  while (Clock::now() < Until) {
    int Fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::strncpy(Address.sun_path, Socket.c_str(), sizeof(Address.sun_path) - 1);
    if (connect(Fd, (sockaddr *)&Address, sizeof(Address)) == 0) {
      Qmp_ = Fd;
      return Qmp("{\"execute\":\"qmp_capabilities\"}");
    }
    close(Fd);
    int Status;
    if (waitpid(Pid_, &Status, WNOHANG) == Pid_) {
      Pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Sends one command and reads up to its answer; events before it are
// passed over.
bool QemuRun::Qmp(const std::string &Command) {
  if (Qmp_ < 0) {
    return false;
  }
  std::string Line = Command + "\n";
  if (write(Qmp_, Line.data(), Line.size()) != (ssize_t)Line.size()) {
    return false;
  }
  auto Until = Deadline(10);
  while (Clock::now() < Until) {
    size_t End;
    while ((End = QmpBuffer_.find('\n')) != std::string::npos) {
      std::string Reply = QmpBuffer_.substr(0, End);
      QmpBuffer_.erase(0, End + 1);
      if (Reply.find("\"return\"") != std::string::npos) {
        return true;
      }
      if (Reply.find("\"error\"") != std::string::npos) {
        return false;
      }
    }
    char Buffer[4096];
    ssize_t Got = read(Qmp_, Buffer, sizeof(Buffer));
    if (Got <= 0) {
      return false;
    }
    QmpBuffer_.append(Buffer, (size_t)Got);
  }
  return false;
}

bool QemuRun::SendKey(const std::string &Key) {
  return Qmp("{\"execute\":\"send-key\",\"arguments\":{\"keys\":[{\"type\":\"qcode\",\"data\":\"" + Key + "\"}]}}");
}

bool QemuRun::ScreenDump(const std::string &Path) {
  return Qmp("{\"execute\":\"screendump\",\"arguments\":{\"filename\":\"" + Path + "\",\"format\":\"png\"}}");
}

std::string QemuRun::Serial() const { return StripTerminal(ReadAll(Dir_ + "/serial.log")); }

std::vector<std::string> QemuRun::Lines(const std::string &Prefix) const {
  std::vector<std::string> Out;
  std::stringstream Text(Serial());
  std::string Line;
  while (std::getline(Text, Line)) {
    size_t At = Line.find(Prefix);
    if (At != std::string::npos) {
      Out.push_back(Line.substr(At + Prefix.size()));
    }
  }
  return Out;
}

bool QemuRun::WaitFor(const std::string &Text, double Seconds) { return WaitForAny({Text}, Seconds) == 0; }

int QemuRun::WaitForAny(const std::vector<std::string> &Texts, double Seconds) {
  auto Until = std::min(Deadline(Seconds), End_);
  do {
    std::string Now = Serial();
    for (size_t I = 0; I < Texts.size(); I++) {
      if (Now.find(Texts[I]) != std::string::npos) {
        return (int)I;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < Until);
  return -1;
}

bool QemuRun::WaitForExit(double Seconds) {
  auto Until = std::min(Deadline(Seconds), End_);
  while (Pid_ > 0 && Clock::now() < Until) {
    int Status;
    if (waitpid(Pid_, &Status, WNOHANG) == Pid_) {
      Pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return Pid_ < 0;
}

bool QemuRun::CopyFromDrive(const std::string &Name, const std::string &Path) {
  unlink(Path.c_str());
  return RunTool({"mcopy", "-i", Drive_, "::/" + Name, Path}, Dir_ + "/tools.log");
}

void QemuRun::Kill() {
  if (Qmp_ >= 0) {
    close(Qmp_);
    Qmp_ = -1;
  }
  if (Pid_ > 0) {
    kill(Pid_, SIGKILL);
    waitpid(Pid_, nullptr, 0);
    Pid_ = -1;
  }
}

}  // namespace ovmf_tests
