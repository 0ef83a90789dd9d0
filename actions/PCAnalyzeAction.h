// "PCAnalyze": reads chosen parameter values out of preset files, one row per file, analyses the rows and
// publishes the model, the share of the variance on the first two axes and each file's place on their plane.
#pragma once

#include "actions/PCAData.h"
#include "core/RootPaths.h"
#include "datamodel/CaptureCustomProperty.h"
#include "datamodel/CaptureParam.h"
#include "datamodel/CaptureString.h"
#include "datamodel/Collection.h"
#include "skin/model/CustomAction.h"

#include <string>
#include <vector>

namespace Tessik::AppEngine::ModelActions {

class CPCAnalyzeAction : public CBaseCustomAction
{
public:
    // Folder walks stop this deep.
    static constexpr int kMaxDepth = 64;

    explicit CPCAnalyzeAction(const Containers::IConstNamedAttributes& attributes);

    void Execute() override;
    // True when the custom property was found.
    bool Bind(IAppModelConnect& connection) override;
    void Unbind() override;

private:
    void ReadFile(const char* root, const std::string& path);
    void ScanFolder(const std::string& root, const std::string& relative, int depth);
    void Publish();

    std::vector<std::string> m_paramIds;
    std::vector<std::string> m_paramPaths;
    std::string m_wildcards;
    std::string m_wildcardsStringId;
    std::string m_filesCollectionId;
    std::string m_resultsCollectionId;
    std::string m_resultsStringId;
    std::string m_propertyId;
    std::string m_accuracyParamId;
    std::string m_currentFileStringId;
    System::CRootPaths m_roots;

    const DataModel::Objects::TIConstCaptureString* m_wildcardsString = nullptr;
    std::vector<const DataModel::Objects::TIConstCaptureParam*> m_params;
    DataModel::ICollection* m_files = nullptr;
    DataModel::Objects::TICaptureCustomProperty* m_property = nullptr;
    DataModel::Objects::TICaptureString* m_resultsString = nullptr;
    DataModel::Objects::TICaptureString* m_currentFileString = nullptr;
    DataModel::Objects::TICaptureParam* m_accuracyParam = nullptr;
    DataModel::ICollection* m_results = nullptr;

    std::vector<std::string> m_names;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_fullPaths;
    CPCADataPropertyValue m_value;
};

class CPCAnalyzeActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CPCAnalyzeActionFactory(); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new CPCAnalyzeAction(attributes);
    }
};

// Registers the principal-component action types as built-in types of the factory
// (GUIActions::InstallModelActionTypes gives them to every factory of the process).
void RegisterModelActionTypes(CSkinModelFactory& factory);

} // namespace Tessik::AppEngine::ModelActions
