// The end-to-end run: a user's day with the real deliverables on a made-up
// profile. Each step waits a bounded time for what it expects and fails with
// a message naming the step; a screenshot of the screen follows each step.
// Every program the run started is ended when it finishes, also on failure.
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "HostSteps.h"
#include "OptionsSteps.h"
#include "Run.h"
#include "StepFailure.h"
#include "SwitchSteps.h"
#include "ViewerSteps.h"

namespace {

using e2e::Run;

struct Step {
    const wchar_t* name;                // also the screenshot's name
    std::vector<const wchar_t*> needs;  // deliverables the step drives
    void (*play)(Run&);
};

const std::vector<Step> kSteps = {
    {L"00-messenger-accounts", {}, e2e::WriteMessengerAccounts},
    {L"01-install-first-start", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::InstallAndFirstStart},
    {L"02-live-mirror", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::LiveMirror},
    {L"03-second-start", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::SecondStart},
    {L"04-browse", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::Browse},
    {L"13-live-messages", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::LiveMessages},
    {L"05-find-and-filter", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::FindAndFilter},
    // Before the changes: the import brings back messages the user deleted
    // (by design), and the export checks a deleted message stays out.
    {L"07-import", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::ImportFromOptions},
    {L"06-change-things", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::ChangeThings},
    {L"08-export", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::ExportToCsv},
    {L"09-move-database-folder", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::MoveDatabaseFolder},
    {L"12-damaged-history", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::DamagedHistory},
    {L"14-newer-history", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::DeleteInNewerHistory},
    {L"10-switch-accounts", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll", L"Flipstel.exe"}, e2e::SwitchAccounts},
    {L"11-quit", {L"Ostravey.exe", L"Quennel.dll", L"Relvabind.dll"}, e2e::QuitFromTray},
};

// The step's deliverables that this tree does not build.
std::wstring NotBuilt(const Step& step) {
    const std::wstring built = KELVARIN_E2E_BUILT;
    std::wstring missing;
    for (const wchar_t* file : step.needs) {
        if (built.find(std::wstring(file) + L" ") == std::wstring::npos) missing += std::wstring(L" ") + file;
    }
    return missing;
}

double Seconds(ULONGLONG since) { return static_cast<double>(GetTickCount64() - since) / 1000.0; }

int Play(Run& run) {
    const ULONGLONG started = GetTickCount64();
    int played = 0;
    for (const Step& step : kSteps) {
        const std::wstring notBuilt = NotBuilt(step);
        if (!notBuilt.empty()) {
            std::printf("LEFT OUT %ls: this tree does not build%ls\n", step.name, notBuilt.c_str());
            continue;
        }
        std::printf("STEP %ls\n", step.name);
        std::fflush(stdout);
        const ULONGLONG stepStarted = GetTickCount64();
        try {
            step.play(run);
        } catch (const std::exception& error) {
            std::printf("FAILED %ls after %.1f s: %s\n", step.name, Seconds(stepStarted), error.what());
            std::fflush(stdout);
            run.screenshots.Take(std::wstring(step.name) + L"-failed");
            run.processes.EndAll();
            return 1;
        }
        run.screenshots.Take(step.name);
        std::printf("  passed in %.1f s\n", Seconds(stepStarted));
        std::fflush(stdout);
        ++played;
    }
    run.processes.EndAll();
    std::printf("e2e: %d of %zu steps played in %.1f s\n", played, kSteps.size(), Seconds(started));
    return played > 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: e2e_run <folder of the deliverables> <output folder> <screenshot helper>\n");
        return 2;
    }
    try {
        Run run(argv[1], argv[2], argv[3], static_cast<std::int64_t>(std::time(nullptr)));
        return Play(run);
    } catch (const std::exception& error) {
        std::printf("e2e: the run could not be prepared: %s\n", error.what());
        return 1;
    }
}
