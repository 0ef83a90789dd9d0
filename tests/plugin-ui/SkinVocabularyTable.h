// The pieces of the vocabulary tables: the tags a vocabulary registers, a skin of one element of each tag its
// families add, the lines of a load's report that name an unknown tag, and the skin renderer run over a skin.
#pragma once

#include "skin/bindings/GUISkinWidget.h"
#include "skin/bindings/SubSkinElements.h"
#include "skin/ui/ContainerElements.h"
#include "skin/ui/SkinUIElementFamily.h"
#include "skin/ui/SkinUILayoutElements.h"
#include "widgets/controls/SkinControlElements.h"
#include "widgets/controls/SkinMenuElements.h"
#include "widgets/controls/SkinPadElements.h"
#include "widgets/controls/SkinTooltipElements.h"
#include "widgets/viewers/Skin3DElements.h"
#include "widgets/viewers/SkinPlotElements.h"
#include "widgets/viewers/SkinTextElements.h"

#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace Tessik::Tests::SkinVocabulary {

using FamilyAdder = std::pair<std::string, std::function<void(AppEngine::CSkinUIVocabulary&)>>;

// The family adders of each layer up to the editor's, one by one and by name: not the start-up's own list,
// which is what the tables check.
inline std::vector<FamilyAdder> FamilyAddersUpToTheEditor()
{
    using AppEngine::CSkinUIVocabulary;
    return {
        {"AddCoreFamilies", &CSkinUIVocabulary::AddCoreFamilies},
        {"AddLayoutFamily", &AppEngine::AddLayoutFamily},
        {"AddContainerFamily", &AppEngine::AddContainerFamily},
        {"AddSubSkinFamily", &AppEngine::AddSubSkinFamily},
        {"AddControlElementFamilies", &AppEngine::AddControlElementFamilies},
        {"AddMenuElementFamily", [](CSkinUIVocabulary& vocabulary) { AppEngine::AddMenuElementFamily(vocabulary); }},
        {"AddTooltipElementFamily", &AppEngine::AddTooltipElementFamily},
        {"AddPadElementFamilies", &AppEngine::AddPadElementFamilies},
        {"AddViewerElementFamilies", &AppEngine::AddViewerElementFamilies},
        {"AddPlotElementFamilies", &AppEngine::AddPlotElementFamilies},
        {"AddView3DElementFamilies", &AppEngine::AddView3DElementFamilies},
    };
}

inline AppEngine::CSkinUIVocabulary VocabularyOf(const std::vector<FamilyAdder>& adders)
{
    AppEngine::CSkinUIVocabulary vocabulary;
    for (const FamilyAdder& adder : adders)
        adder.second(vocabulary);
    return vocabulary;
}

inline std::vector<std::string> TagsOf(const AppEngine::CSkinUIVocabulary& vocabulary)
{
    AppEngine::CGUISkinWidget probe(nullptr, vocabulary);
    return probe.GetElementTags();
}

// One element of each tag, beyond the parser's directives and the model's elements, which are there without any
// family (bare, a model element fails the pre-pass, which would leave the families' elements unread).
inline std::string EveryTagSkin(const std::vector<std::string>& tags, const std::string& attributes)
{
    const std::vector<std::string> baseTags = TagsOf(AppEngine::CSkinUIVocabulary());
    const std::set<std::string> base(baseTags.begin(), baseTags.end());
    std::string elements;
    for (const std::string& tag : tags)
        if (base.count(tag) == 0)
            elements += "<" + tag + "/>";
    return "<SKIN width='200' height='100' show_info='true' " + attributes + ">" + elements + "</SKIN>";
}

inline std::vector<std::string> UnknownTagLines(const std::string& report)
{
    std::vector<std::string> unknown;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.find("unknown tag") != std::string::npos)
            unknown.push_back(line);
    return unknown;
}

// The skin renderer at the path given, run over the skin; false when it could not run. Its output goes nowhere.
inline bool RunSkinRender(const char* renderer, const std::string& skin, const std::string& picture,
                          const std::vector<std::string>& options)
{
    std::vector<std::string> arguments{renderer, skin, picture, "--wait", "0"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(renderer, argv.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

} // namespace Tessik::Tests::SkinVocabulary
