/*
 * Stands in for an ad network by appending each command to one list of texts and answering the
 * readiness questions from two plain flags. No command changes a flag, so a load does not make an
 * ad ready: the test sets the flag itself, then inspects calls or Count.
 */
#pragma once

#include "platform/AdNetwork.h"

#include <string>
#include <vector>

namespace testing_support {

// An ad network a test drives: it notes every call, answers the two
// readiness questions as the test says, and reports only what the test
// raises on its signals.
struct ScriptedAdNetwork : platform::AdNetwork {
    std::string_view Name() const override { return "IronSource"; }
    std::string_view Version() const override { return "7.9.0"; }
    void SetConsent(bool consent) override {
        calls.push_back(consent ? "SetConsent true" : "SetConsent false");
    }
    void Init(std::string_view appKey, std::span<const platform::AdFormat> formats) override {
        // Key "k" with two formats is noted as "Init k 2"; which formats they were is not kept.
        calls.push_back("Init " + std::string(appKey) + " " + std::to_string(formats.size()));
    }
    void LoadInterstitial() override { calls.push_back("LoadInterstitial"); }
    bool IsInterstitialReady() const override { return interstitialLoaded; }
    void ShowInterstitial() override { calls.push_back("ShowInterstitial"); }
    bool IsRewardedVideoAvailable() const override { return rewardedLoaded; }
    void ShowRewardedVideo() override { calls.push_back("ShowRewardedVideo"); }
    void LoadBanner() override { calls.push_back("LoadBanner"); }
    void DisplayBanner() override { calls.push_back("DisplayBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void DestroyBanner() override { calls.push_back("DestroyBanner"); }
    void OnApplicationPause(bool paused) override {
        // The text differs from the method's name, so a test must look for "Pause true" or "Pause
        // false".
        calls.push_back(paused ? "Pause true" : "Pause false");
    }

    int Count(std::string_view call) const {
        int n = 0;
        // Matches whole texts: "SetConsent" alone counts nothing, "SetConsent true" does.
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }

    std::vector<std::string> calls;
    bool interstitialLoaded = false;
    bool rewardedLoaded = false;
};

}  // namespace testing_support
