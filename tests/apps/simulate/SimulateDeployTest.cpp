// The ways the docs and deploy/ give to spread one simulate run over
// machines, each played here for real with a few players: GNU parallel, a
// Slurm job array (with a stand-in sbatch) and a Kubernetes Indexed Job (its
// pods' commands, read from the manifests). Each merge must be byte for byte
// the report of the same run played unsharded.
#include "support/BlockYaml.h"
#include "support/FencedBlock.h"
#include "support/RemoteDocument.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::ReadFile;
using testing_support::WriteFile;

const fs::path kSource = NEARMISS_SOURCE_DIR;

using Environment = std::map<std::string, std::string>;

struct Ran {
    int status = 0;
    std::string log;  // standard output and error, as they came
};

// Runs `argv` in `dir` with this process's environment changed by `env` (an
// empty value unsets), its output gathered in a file beside it.
Ran RunIn(const std::vector<std::string>& argv, const fs::path& dir, const Environment& env) {
    Environment all;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        if (value.empty())
            all.erase(name);
        else
            all[name] = value;
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : all) entries.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);
    const fs::path log = dir / "run.log";

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log)};
}

Ran Shell(const std::string& script, const fs::path& dir, const Environment& env = {}) {
    return RunIn({"/bin/sh", "-c", script}, dir, env);
}

class SimulateDeployTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new testing_support::TempDir;
        // `nearmiss` as the docs call it, and an sbatch that runs at once
        // what it is given: an array task by task, then the job that waited for it.
        fs::create_directories(*root_ / "bin");
        fs::create_symlink(NEARMISS_PROGRAM, *root_ / "bin" / "nearmiss");
        WriteFile(*root_ / "bin" / "sbatch", R"(#!/bin/sh
echo "sbatch $*" >>"$SBATCH_LOG"
case "$2" in
--array=1-*)
    for k in $(seq "${2#--array=1-}"); do
        SLURM_JOB_ID=100 SLURM_ARRAY_JOB_ID=100 SLURM_ARRAY_TASK_ID=$k bash "$3" >>"$SBATCH_LOG.jobs" 2>&1 || exit 1
    done
    echo "100;cluster" ;;
*)
    shift $(($# - 2))
    SLURM_JOB_ID=101 bash "$@" >>"$SBATCH_LOG.jobs" 2>&1 || exit 1
    echo 101 ;;
esac
)");
        fs::permissions(*root_ / "bin" / "sbatch", fs::perms::owner_all);
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }

    // A folder of its own for one run, holding the two settings documents.
    static fs::path Folder(const std::string& name) {
        const fs::path dir = *root_ / name;
        fs::create_directories(dir);
        WriteFile(dir / "A.json", testing_support::RemoteDocument("A", {}));
        WriteFile(dir / "B.json",
                  testing_support::RemoteDocument("B", {{"interstitialInterval", "1"}}));
        return dir;
    }
    static std::string Path() { return (*root_ / "bin").string() + ":" + std::getenv("PATH"); }

    // The run played unsharded, with `more` after its documents: the one a merge must equal.
    static fs::path Unsharded(const std::string& name, const std::string& more) {
        const fs::path dir = Folder(name);
        const Ran ran =
            Shell("nearmiss simulate --players 4 --levels 3 --config A.json --config B.json " +
                      more + " --out report",
                  dir, {{"PATH", Path()}});
        EXPECT_EQ(ran.status, 0) << ran.log;
        return dir / "report";
    }
    static void ExpectSameReport(const fs::path& merged, const fs::path& unsharded) {
        for (const char* file : {"figures.json", "report.html"}) {
            ASSERT_TRUE(fs::exists(merged / file)) << merged / file;
            EXPECT_EQ(ReadFile(merged / file), ReadFile(unsharded / file)) << file;
        }
    }

    // The deploy files' settings for a small run in `dir`.
    static Environment DeployRun(const fs::path& dir) {
        return {{"NEARMISS", NEARMISS_PROGRAM},
                {"CONFIGS", "A.json B.json"},
                {"PLAYERS", "4"},
                {"LEVELS", "3"},
                {"PROFILES", "casual:50,perfect:50"},
                {"SEED", "7"},
                {"SHARDS", "4"},
                {"JOBS", "1"},
                {"PARTS", (dir / "parts").string()},
                {"REPORT", (dir / "merged").string()},
                {"PATH", Path()}};
    }
    static constexpr const char* kDeployMore = "--profiles casual:50,perfect:50 --seed 7";

    static inline testing_support::TempDir* root_ = nullptr;
};

TEST_F(SimulateDeployTest, TheDocsGnuParallelLinesMergeToTheUnshardedRun) {
    // A machine without GNU parallel lacks a package the build needs.
    ASSERT_EQ(Shell("command -v parallel", root_->Path(), {{"PATH", Path()}}).status, 0)
        << "GNU parallel is missing: scripts/install-deps installs it";
    const std::string page = ReadFile(kSource / "docs/commands/simulate.md");
    const auto block = testing_support::FencedBlockAfter(page, "With GNU parallel on one machine:");
    ASSERT_TRUE(block) << "the page shows no GNU parallel lines";
    std::string lines = page.substr(block->begin, block->end - block->begin);
    lines = std::regex_replace(lines, std::regex("--players [0-9]+"), "--players 4");
    lines = std::regex_replace(lines, std::regex("--levels [0-9]+"), "--levels 3");

    const fs::path dir = Folder("parallel");
    const Ran ran = Shell("set -e\n" + lines, dir, {{"PATH", Path()}});
    ASSERT_EQ(ran.status, 0) << lines << ran.log;
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(fs::exists(dir / "parts" / ("part-" + std::to_string(k) + "-of-4.json")));
    ExpectSameReport(dir / "report", Unsharded("parallel-one", ""));
}

TEST_F(SimulateDeployTest, TheSlurmScriptSubmitsItsArrayThenAMergeThatWaitsForIt) {
    const fs::path dir = Folder("slurm");
    Environment env = DeployRun(dir);
    env["SBATCH_LOG"] = (dir / "sbatch.log").string();
    env["SLURM_JOB_ID"] = env["SLURM_ARRAY_TASK_ID"] = "";  // as on a login node
    const std::string script = (kSource / "deploy/slurm/simulate.sbatch").string();
    const Ran ran = RunIn({"/bin/bash", script}, dir, env);
    ASSERT_EQ(ran.status, 0) << ran.log;
    EXPECT_EQ(ReadFile(dir / "sbatch.log"),
              "sbatch --parsable --array=1-4 " + script +
                  "\nsbatch --parsable --dependency=afterok:100 --job-name=nearmiss-merge "
                  "--cpus-per-task=1 --output=nearmiss-merge-%j.log " +
                  script + " merge\n");
    EXPECT_NE(ran.log.find("submitted the shards as job 100 and their merge as job 101"),
              std::string::npos)
        << ran.log;
    ExpectSameReport(dir / "merged", Unsharded("slurm-one", kDeployMore));

    // Given to sbatch itself it would play no shard: it says how it is meant to run.
    env["SLURM_JOB_ID"] = "7";
    const Ran inJob = RunIn({"/bin/bash", script}, dir, env);
    EXPECT_EQ(inJob.status, 2);
    EXPECT_NE(inJob.log.find("run it with bash on a login node"), std::string::npos) << inJob.log;
}

// The fields an Indexed Job of shards must hold, and its pods' command.
TEST_F(SimulateDeployTest, TheIndexedJobPlaysAShardPerIndexAndItsMergeJobMergesThem) {
    const auto manifest =
        testing_support::ReadBlockYaml(ReadFile(kSource / "deploy/kubernetes/simulate-job.yaml"));
    const auto mergeManifest =
        testing_support::ReadBlockYaml(ReadFile(kSource / "deploy/kubernetes/simulate-merge.yaml"));
    std::map<std::string, json> byKind;
    for (const json& document : manifest) byKind[document.value("kind", "")] = document;
    ASSERT_EQ(manifest.size(), 3U);
    ASSERT_EQ(mergeManifest.size(), 1U);
    const json& run = byKind["ConfigMap"];
    const json& claim = byKind["PersistentVolumeClaim"];
    const json& job = byKind["Job"];
    const json& merge = mergeManifest[0];
    ASSERT_EQ(merge.value("kind", ""), "Job");

    EXPECT_EQ(job["spec"]["completionMode"], "Indexed");
    const json& data = run["data"];
    EXPECT_EQ(job["spec"]["completions"], data["SHARDS"]) << "one pod per shard";
    EXPECT_LE(std::stoi(job["spec"]["parallelism"].get<std::string>()),
              std::stoi(job["spec"]["completions"].get<std::string>()));
    EXPECT_EQ(claim["spec"]["accessModes"], json::array({"ReadWriteMany"}))
        << "pods on several nodes write parts to the one volume";

    // Each pod reads the run from the ConfigMap, its documents from a
    // ConfigMap's files and writes to the claim at PARTS; returns its script.
    const auto podScript = [&](const json& of) {
        const json& pod = of["spec"]["template"]["spec"];
        EXPECT_EQ(pod["restartPolicy"], "Never");
        const json& container = pod["containers"][0];
        EXPECT_EQ(container["envFrom"][0]["configMapRef"]["name"], run["metadata"]["name"]);
        std::map<std::string, json> volumes;
        for (const json& volume : pod["volumes"])
            volumes[volume["name"].get<std::string>()] = volume;
        std::map<std::string, json> mountedAt;
        for (const json& mount : container["volumeMounts"])
            mountedAt[mount["mountPath"].get<std::string>()] =
                volumes[mount["name"].get<std::string>()];
        EXPECT_EQ(mountedAt[data["PARTS"].get<std::string>()]["persistentVolumeClaim"]["claimName"],
                  claim["metadata"]["name"]);
        EXPECT_EQ(fs::path(data["REPORT"].get<std::string>()).parent_path(),
                  fs::path(data["PARTS"].get<std::string>()));
        const json& command = container["command"];
        EXPECT_EQ(command.size(), 3U);
        EXPECT_EQ(command[0], "/bin/sh");
        EXPECT_EQ(command[1], "-c");
        return std::make_pair(command[2].get<std::string>(), mountedAt);
    };
    const auto [shardScript, shardMounts] = podScript(job);
    std::istringstream configs(data["CONFIGS"].get<std::string>());
    for (std::string config; configs >> config;)
        EXPECT_TRUE(shardMounts.at(fs::path(config).parent_path().string()).contains("configMap"))
            << config << " is in no ConfigMap's folder";
    const std::string mergeScript = podScript(merge).first;

    // Every setting the pods read is one the ConfigMap holds (the run below
    // sets them all to this machine's).
    const fs::path dir = Folder("kubernetes");
    Environment env = DeployRun(dir);
    for (const auto& [name, value] : data.items())
        EXPECT_TRUE(env.contains(name)) << name << " is not set for this machine's run";
    for (const auto& [name, value] : env)
        if (name != "PATH") {
            EXPECT_TRUE(data.contains(name)) << name << " is not in the ConfigMap";
        }
    fs::create_directories(dir / "parts");
    for (int index = 0; index < 4; ++index) {
        env["JOB_COMPLETION_INDEX"] = std::to_string(index);
        const Ran pod = Shell(shardScript, dir, env);
        ASSERT_EQ(pod.status, 0) << "index " << index << ": " << pod.log;
    }
    const Ran merged = Shell(mergeScript, dir, env);
    ASSERT_EQ(merged.status, 0) << merged.log;
    ExpectSameReport(dir / "merged", Unsharded("kubernetes-one", kDeployMore));
}

}  // namespace
