// The queue's decisions, with builds that end when the test says: the order
// builds start in, the simultaneous limit, a server after its client, unit
// folders never written by two builds at once, Cancel, and what an ended
// build hands over.
#include "tornel/compile/build_queue.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/paths.h"
#include "testsupport/temp_dir.h"
#include "tornel/compile/fake_build_runner.h"

namespace tornel {
namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

struct Planned {
  std::string name;  // the build of src/<name>/<name>.dproj
  std::vector<std::string> unit_folders;
  std::string after = {};  // the name of the build it comes after
};

struct OrderCase {
  std::string title;
  int simultaneous;
  std::vector<Planned> builds;
  // What happens between steps: a name ends that build, "cancel" cancels the
  // run. The queue steps once before the first and after each.
  std::vector<std::string> events;
  // "start X" when X's build starts, "end X" when it is handed over ended,
  // "never X" when the run was cancelled before it started.
  // ("unplanned X" marks a build still running after the events.)
  std::string trace;
  int most_at_once;
};

std::string Name(const std::string& project) { return platform::FileBaseName(project); }

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.title; }

class QueueOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(QueueOrder, StartsAndHandsOverAsPlanned) {
  const OrderCase& c = GetParam();
  FakeBuildRunner runner;
  CompileLog log;
  ErrorTable errors;
  bool cancelled = false;
  std::map<std::string, std::vector<std::string>> folders_of;
  std::string trace;
  const auto note = [&](const std::string& event) { trace += (trace.empty() ? "" : ", ") + event; };
  runner.on_start = [&](const std::string& project) {
    const std::string name = Name(project);
    note("start " + name);
    for (const std::string& other : runner.Running())
      for (const std::string& folder : folders_of[name])
        for (const std::string& theirs : folders_of[Name(other)])
          EXPECT_NE(folder, theirs) << name << " started beside " << Name(other);
  };
  BuildTools tools{"/bin/", &log, &errors, {}, [&] { return cancelled; }, &runner};
  BuildQueue queue(tools, c.simultaneous);
  std::map<std::string, int> numbers;
  for (const Planned& planned : c.builds) {
    QueuedBuild build;
    build.dproj_path = "/src/" + planned.name + "/" + planned.name + ".dproj";
    build.unit_folders = planned.unit_folders;
    // The queue treats no folder as the unknown one.
    folders_of[planned.name] = planned.unit_folders.empty() ? std::vector<std::string>{""} : planned.unit_folders;
    build.after = planned.after.empty() ? -1 : numbers.at(planned.after);
    build.done = [&, name = planned.name](const CommandRun& run) { note((run.cancelled ? "never " : "end ") + name); };
    numbers[planned.name] = queue.Add(std::move(build));
  }
  queue.Step();
  for (const std::string& event : c.events) {
    if (event == "cancel")
      cancelled = true;
    else
      runner.End(event + ".dproj");
    queue.Step();
  }
  // A build the plan never ends is a fault: ended here, it shows in the
  // trace instead of holding the queue's end up.
  for (const std::string& project : runner.Running()) {
    note("unplanned " + Name(project));
    runner.End(project);
    queue.Step();
  }
  EXPECT_EQ(trace, c.trace);
  EXPECT_EQ(runner.MostAtOnce(), c.most_at_once);
  EXPECT_TRUE(queue.Done());
  EXPECT_TRUE(runner.Running().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueueOrder,
    ::testing::Values(
        OrderCase{"OneAtATimeInOrder", 1, {{"A", {"UA"}}, {"B", {"UB"}}, {"C", {"UC"}}}, {"A", "B", "C"},
                  "start A, end A, start B, end B, start C, end C", 1},
        OrderCase{"NoLimitBelowOne", 0, {{"A", {"UA"}}, {"B", {"UB"}}}, {"A", "B"},
                  "start A, end A, start B, end B", 1},
        OrderCase{"UpToTheLimitInQueueOrderHandedOverAsTheyEnd",
                  2,
                  {{"A", {"UA"}}, {"B", {"UB"}}, {"C", {"UC"}}, {"D", {"UD"}}},
                  {"B", "C", "A", "D"},
                  "start A, start B, end B, start C, end C, start D, end A, end D",
                  2},
        OrderCase{"ALimitAboveTheBuildsStartsAll", 4, {{"A", {"UA"}}, {"B", {"UB"}}, {"C", {"UC"}}}, {"C", "A", "B"},
                  "start A, start B, start C, end C, end A, end B", 3},
        OrderCase{"TheServerAfterItsClientOthersMeanwhile",
                  3,
                  {{"A", {"UA"}}, {"B", {"UB"}, "A"}, {"C", {"UC"}}},
                  {"C", "A", "B"},
                  "start A, start C, end C, end A, start B, end B",
                  2},
        OrderCase{"SharingAUnitFolderNeverAtOnceOthersGoAhead",
                  3,
                  {{"A", {"U1"}}, {"B", {"U1", "U2"}}, {"C", {"U3"}}, {"D", {"U2"}}},
                  {"A", "D", "C", "B"},
                  "start A, start C, start D, end A, end D, start B, end C, end B",
                  3},
        OrderCase{"UnknownUnitFoldersAreOneFolder",
                  3,
                  {{"A", {""}}, {"B", {}}, {"C", {""}}, {"D", {"U1"}}},
                  {"A", "B", "C", "D"},
                  "start A, start D, end A, start B, end B, start C, end C, end D",
                  2},
        OrderCase{"CancelStartsNothingMoreRunningBuildsAreHandedOver",
                  2,
                  {{"A", {"UA"}}, {"B", {"UB"}}, {"C", {"UC"}}, {"D", {"UD"}}},
                  {"cancel", "B", "A"},
                  "start A, start B, never C, never D, end B, end A",
                  2},
        OrderCase{"CancelWhileTheClientBuildsTheServerNeverStarts",
                  2,
                  {{"A", {"UA"}}, {"B", {"UB"}, "A"}, {"C", {"UC"}}},
                  {"cancel", "C", "A"},
                  "start A, start C, never B, end C, end A",
                  2},
        OrderCase{"CancelAfterAnEndBeforeTheNextStarts",
                  1,
                  {{"A", {"UA"}}, {"B", {"UB"}}},
                  {"cancel", "A"},
                  "start A, never B, end A",
                  1}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.title; });

// What a build hands over when it ends: its output whole in the compile log
// under its section line, and what the output and its end showed.
struct EndCase {
  std::string title;
  FakeBuildRunner::Outcome outcome;
  bool own_log_file;
  bool started;
  int exit_code;
  bool printed;
  std::optional<std::string> error_line;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.title; }

class QueueEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(QueueEnd, HandsOverWhatTheBuildLeft) {
  const EndCase& c = GetParam();
  TempDir t;
  FakeBuildRunner runner;
  runner.outcomes["A.dproj"] = c.outcome;
  CompileLog log;
  ASSERT_TRUE(log.OpenFile(t.Path("Tornel.log")).ok());
  ErrorTable errors;
  std::optional<CommandRun> seen;
  {
    BuildQueue queue({"/bin/", &log, &errors, {}, {}, &runner}, 2);
    QueuedBuild build;
    build.dproj_path = t.Path("A.dproj");
    if (c.own_log_file) build.log_file = t.Path("A.log");
    build.done = [&](const CommandRun& run) { seen = run; };
    queue.Add(std::move(build));
    queue.Step();
    runner.End("A.dproj");
    queue.Step();
    EXPECT_TRUE(queue.Done());
  }
  ASSERT_TRUE(seen.has_value());
  EXPECT_FALSE(seen->cancelled);
  EXPECT_EQ(seen->start.ok(), c.started);
  EXPECT_EQ(seen->exit_code, c.exit_code);
  EXPECT_EQ(seen->printed, c.printed);
  EXPECT_EQ(seen->error_line, c.error_line);
  const std::string output = c.started ? c.outcome.output : "";
  EXPECT_EQ(log.Text(), output);
  log.CloseFile();
  EXPECT_EQ(ReadAll(t.Path("Tornel.log")), "==== " + t.Path("A.dproj") + "\n" + output);
  if (c.own_log_file) {
    EXPECT_EQ(seen->log_file, t.Path("A.log"));
    EXPECT_EQ(ReadAll(t.Path("A.log")), output);
  } else {
    EXPECT_EQ(seen->log_file, "");
  }
  // The command: the build script beside Tornel, in the project's folder.
  ASSERT_EQ(runner.Commands().size(), 1u);
  EXPECT_EQ(runner.Commands()[0].script, "/bin/rsvars.bat");
  EXPECT_EQ(runner.Commands()[0].args, (std::vector<std::string>{"Release", "A.dproj"}));
  EXPECT_EQ(runner.Commands()[0].working_dir, platform::IncludeTrailingPathDelimiter(t.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueueEnd,
    ::testing::Values(
        EndCase{"Built", {"Compilando A\r\nHecho\r\n", 0, {}}, false, true, 0, true, std::nullopt},
        EndCase{"BuiltIntoItsOwnLog", {"Compilando A\r\n", 0, {}}, true, true, 0, true, std::nullopt},
        EndCase{"AnErrorLine",
                {"Compilando A\r\nU.pas(3): error E2029: falta\r\n", 1, {}},
                true,
                true,
                1,
                true,
                "U.pas(3): error E2029: falta"},
        EndCase{"SilentWithAnExitCode", {"\r\n", 2, {}}, false, true, 2, false, std::nullopt},
        EndCase{"CouldNotStart", {"", 0, "no such file"}, true, false, -1, false, std::nullopt}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.title; });

// Output of two builds that arrives interleaved reaches the log one build
// after the other, each whole.
TEST(BuildQueue, OutputsArrivingInterleavedReachTheLogWholeEach) {
  TempDir t;
  FakeBuildRunner runner;
  runner.outcomes["A.dproj"] = {"A3\r\n", 0, {}};
  runner.outcomes["B.dproj"] = {"B3\r\n", 0, {}};
  CompileLog log;
  ASSERT_TRUE(log.OpenFile(t.Path("Tornel.log")).ok());
  ErrorTable errors;
  BuildQueue queue({"/bin/", &log, &errors, {}, {}, &runner}, 2);
  for (const char* name : {"A", "B"}) {
    QueuedBuild build;
    build.dproj_path = t.Path(std::string(name) + ".dproj");
    build.unit_folders = {name};
    queue.Add(std::move(build));
  }
  queue.Step();
  ASSERT_EQ(runner.Running(), (std::vector<std::string>{"A.dproj", "B.dproj"}));
  runner.Print("A.dproj", "A1\r\n");
  runner.Print("B.dproj", "B1\r\nB2");
  runner.Print("A.dproj", "A2\r\n");
  runner.Print("B.dproj", "\r\n");
  queue.Step();
  EXPECT_EQ(log.Text(), "");  // nothing before a build ends
  runner.End("B.dproj");
  runner.End("A.dproj");
  queue.Step();
  EXPECT_TRUE(queue.Done());
  log.CloseFile();
  EXPECT_EQ(ReadAll(t.Path("Tornel.log")), "==== " + t.Path("B.dproj") + "\nB1\r\nB2\r\nB3\r\n" +  //
                                               "==== " + t.Path("A.dproj") + "\nA1\r\nA2\r\nA3\r\n");
  EXPECT_EQ(log.Text(), "A1\r\nA2\r\nA3\r\n");  // the last build handed over
}

// Whether the walk may take up a further project: only while a build could
// start and none waits but for the build it comes after.
struct RoomCase {
  std::string title;
  int simultaneous;
  std::vector<Planned> builds;
  std::vector<std::string> ended_first;  // started by a step and ended before the question
  bool room;
  std::vector<std::string> running;  // after the question
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.title; }

class QueueRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(QueueRoom, AnswersAndStartsWhatMay) {
  const RoomCase& c = GetParam();
  FakeBuildRunner runner;
  CompileLog log;
  ErrorTable errors;
  BuildQueue queue({"/bin/", &log, &errors, {}, {}, &runner}, c.simultaneous);
  std::map<std::string, int> numbers;
  for (const Planned& planned : c.builds) {
    QueuedBuild build;
    build.dproj_path = "/src/" + planned.name + ".dproj";
    build.unit_folders = planned.unit_folders;
    build.after = planned.after.empty() ? -1 : numbers.at(planned.after);
    numbers[planned.name] = queue.Add(std::move(build));
  }
  if (!c.ended_first.empty()) queue.Step();
  for (const std::string& name : c.ended_first) runner.End(name + ".dproj");
  EXPECT_EQ(queue.HasRoom(), c.room);
  std::vector<std::string> running;
  for (const std::string& project : runner.Running()) running.push_back(Name(project));
  EXPECT_EQ(running, c.running);
  for (const std::string& name : running) runner.End(name + ".dproj");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueueRoom,
    ::testing::Values(RoomCase{"Empty", 2, {}, {}, true, {}},
                      RoomCase{"BelowTheLimit", 2, {{"A", {"UA"}}}, {}, true, {"A"}},
                      RoomCase{"AtTheLimit", 2, {{"A", {"UA"}}, {"B", {"UB"}}}, {}, false, {"A", "B"}},
                      RoomCase{"AServerWaitsForItsClient", 3, {{"A", {"UA"}}, {"B", {"UB"}, "A"}}, {}, true, {"A"}},
                      RoomCase{"ABuildWaitsForItsUnitFolder", 3, {{"A", {"U1"}}, {"B", {"U1"}}}, {}, false, {"A"}},
                      RoomCase{"AServerWhoseClientEndedWaitsForItsUnitFolder",
                               3,
                               {{"A", {"UA"}}, {"C", {"U1"}}, {"B", {"U1"}, "A"}},
                               {"A"},
                               false,
                               {"C"}}),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return info.param.title; });

}  // namespace
}  // namespace tornel
