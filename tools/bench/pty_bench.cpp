// pty-bench: runs a program in an 80x25 pty through the test harness, again and again, and
// prints medians of the time from start to its first frame, the bytes of that frame, the bytes
// and latency of scripted steps and its peak memory; the same start-up figures for a peer
// program (dialog --msgbox) measured the same way in the same run.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/pty_session.h"

namespace {

using harness::Clock;
using harness::PtySession;

constexpr const char* kUsage =
    "usage: pty-bench [--runs N] [--ready TEXT]... [--step NAME KEYS EXPECT]...\n"
    "                 [--env NAME=VALUE]... [--cwd DIR] [--no-peer] -- PROGRAM [ARGS...]\n"
    "  --ready TEXT   the first frame is there when every TEXT is on the screen\n"
    "  --step         after the first frame, sends KEYS (\\e \\r \\t \\n \\xNN escapes) and\n"
    "                 waits for EXPECT on the screen (empty: for any output); steps run in\n"
    "                 order in every run; their bytes count until the output stops\n"
    "  --no-peer      leaves out the peer, dialog --msgbox\n";

// After a frame or step, the output counts as complete once none has come for this long.
constexpr int kQuietMs = 30;

// The peer: a message box, its first frame there when its text and button are.
const std::vector<std::string> kPeerArgv = {"dialog", "--msgbox", "Tolvek bench peer", "7", "40"};
const std::vector<std::string> kPeerReady = {"Tolvek bench peer", "OK"};

struct Step {
  std::string name;
  std::string keys;
  std::string expect;
};

struct Target {
  std::string name;
  harness::SpawnOptions spawn;
  std::vector<std::string> ready;
  std::vector<Step> steps;
};

struct Sample {
  double first_frame_ms = 0;
  double first_frame_bytes = 0;
  double peak_rss_kb = 0;
  std::vector<double> step_bytes;
  std::vector<double> step_ms;
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string Unescape(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'e':
        bytes += '\x1b';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'x':
        bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default:
        bytes += c;
    }
  }
  return bytes;
}

Sample RunOnce(const Target& target) {
  Sample sample;
  PtySession session(target.spawn);
  const Clock::time_point ready = session.WaitFor(
      [&](const harness::VtScreen& screen) {
        return std::all_of(target.ready.begin(), target.ready.end(),
                           [&](const std::string& text) { return screen.Contains(text); });
      },
      "the first frame");
  sample.first_frame_ms = Ms(ready - session.StartTime());
  session.WaitForQuiet(kQuietMs);
  sample.first_frame_bytes = static_cast<double>(session.Mark());
  for (const Step& step : target.steps) {
    const std::size_t mark = session.Mark();
    const Clock::time_point sent = Clock::now();
    session.Send(step.keys);
    const Clock::time_point shown =
        step.expect.empty()
            ? session.WaitFor([&](const harness::VtScreen&) { return session.Mark() > mark; },
                              "output after the step " + step.name)
            : session.WaitForText(step.expect);
    session.WaitForQuiet(kQuietMs);
    sample.step_ms.push_back(Ms(shown - sent));
    sample.step_bytes.push_back(static_cast<double>(session.OutputSince(mark).size()));
  }
  session.Signal(SIGTERM);
  sample.peak_rss_kb = static_cast<double>(session.WaitForExit().max_rss_kb);
  return sample;
}

template <class Get>
double MedianOf(const std::vector<Sample>& samples, Get get) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(get(s));
  return Median(values);
}

int Main(int argc, char** argv) {
  int runs = 20;
  bool peer = true;
  Target target;
  int i = 1;
  auto next = [&](const char* what) -> std::string {
    if (i + 1 >= argc) throw std::invalid_argument(std::string("missing ") + what);
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    } else if (arg == "--runs") {
      runs = std::max(1, std::stoi(next("the number of runs")));
    } else if (arg == "--ready") {
      target.ready.push_back(next("the ready text"));
    } else if (arg == "--step") {
      Step step;
      step.name = next("the step's name");
      step.keys = Unescape(next("the step's keys"));
      step.expect = next("the step's expected text");
      target.steps.push_back(step);
    } else if (arg == "--env") {
      target.spawn.env.push_back(next("NAME=VALUE"));
    } else if (arg == "--cwd") {
      target.spawn.working_directory = next("the directory");
    } else if (arg == "--no-peer") {
      peer = false;
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  for (; i < argc; ++i) target.spawn.argv.push_back(argv[i]);
  if (target.spawn.argv.empty() || target.ready.empty())
    throw std::invalid_argument("a program and at least one --ready text are needed");
  target.name = target.spawn.argv[0].substr(target.spawn.argv[0].rfind('/') + 1);

  const Target peer_target{"dialog --msgbox", {.argv = kPeerArgv}, kPeerReady, {}};
  std::vector<Sample> samples;
  std::vector<Sample> peer_samples;
  // Taking turns, so that a change in the machine's load touches both alike.
  for (int run = 0; run < runs; ++run) {
    samples.push_back(RunOnce(target));
    if (peer) peer_samples.push_back(RunOnce(peer_target));
  }

  const unsigned cores = std::thread::hardware_concurrency();
  std::printf("pty-bench: medians of %d runs, 80x25 pty, TERM=xterm-256color, %u cores\n\n", runs,
              cores);
  std::printf("%-24s %16s %18s %14s\n", "program", "first frame ms", "first frame bytes",
              "peak RSS KiB");
  auto row = [](const std::string& name, const std::vector<Sample>& s) {
    std::printf("%-24s %16.2f %18.0f %14.0f\n", name.c_str(),
                MedianOf(s, [](const Sample& x) { return x.first_frame_ms; }),
                MedianOf(s, [](const Sample& x) { return x.first_frame_bytes; }),
                MedianOf(s, [](const Sample& x) { return x.peak_rss_kb; }));
  };
  row(target.name, samples);
  if (peer) {
    row(peer_target.name, peer_samples);
    const double ratio = MedianOf(samples, [](const Sample& x) { return x.first_frame_ms; }) /
                         MedianOf(peer_samples, [](const Sample& x) { return x.first_frame_ms; });
    std::printf("%-24s %16.2f\n", "ratio to the peer", ratio);
  }
  if (!target.steps.empty()) {
    std::printf("\n%-24s %16s %18s\n", "step", "bytes", "latency ms");
    for (std::size_t s = 0; s < target.steps.size(); ++s) {
      std::printf("%-24s %16.0f %18.2f\n", target.steps[s].name.c_str(),
                  MedianOf(samples, [s](const Sample& x) { return x.step_bytes[s]; }),
                  MedianOf(samples, [s](const Sample& x) { return x.step_ms[s]; }));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "pty-bench: %s\n%s", error.what(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pty-bench: %s\n", error.what());
    return 1;
  }
}
