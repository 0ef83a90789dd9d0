// One analysis run: rows from preset files, the decomposition, and the published results.
#include "actions/PCAnalyzeAction.h"

#include "actions/ActionTexts.h"
#include "actions/DialogActions.h"
#include "actions/PCPlaneActions.h"
#include "core/CStringUtils.h"
#include "core/DirectoryWalker.h"
#include "core/FilePath.h"
#include "datamodel/CaptureObjectIds.h"
#include "math/ParamPositionMapper.h"
#include "skin/model/SkinModelFactory.h"
#include "skin/parser/SkinCollection.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <sys/stat.h>

namespace Tessik::AppEngine::ModelActions {

using DataModel::ICollection;
using DataModel::Objects::TICaptureCustomProperty;
using DataModel::Objects::TICaptureParam;
using DataModel::Objects::TICaptureString;
using DataModel::Objects::TIConstCaptureParam;
using DataModel::Objects::TIConstCaptureString;
using GUIActions::NormalizedPath;
using GUIActions::SplitText;
using GUIActions::TakeText;
using GUIActions::TextOf;

namespace {

// Turns a set of preset files into a principal-component model. Execute clears the last run, feeds
// files to ReadFile, either from the bound files collection or from ScanFolder's walk of the root
// paths, then computes the model, stores it in the property and calls Publish. ReadFile adds one
// row per accepted file and appends to m_names and m_paths in step with it; Publish relies on that
// shared index to pair a projected point with its file. Bind must come first, as Execute does
// nothing without the property.
double ParseDouble(const char* text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // Text that does not start with a number gives 0, as does a number too large for a double.
    // What follows the number is not checked, so "0.5 Hz" gives 0.5.
    return in.fail() ? 0 : value;
}

// Fixed notation in the classic locale: 0.5 becomes "0.50000000000000000000", and no exponent or
// decimal comma can appear in the results text.
std::string FixedText(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(20);
    out << value;
    return out.str();
}

// Null when the collection is of another kind or too short. ItemObject accepts that null, so the
// two calls can be chained.
DataModel::ICollectionItem* ItemOf(ICollection& collection, int index)
{
    auto* items = dynamic_cast<CSkinCollectionBase*>(&collection);
    return items != nullptr && index < collection.GetCount() ? items->GetItem(index) : nullptr;
}

template <class T>
T* ItemObject(DataModel::ICollectionItem* item, const char* name)
{
    Runtime::IDynamicObject* object = item != nullptr ? item->GetObject(name) : nullptr;
    return object != nullptr ? Runtime::GetInterfaceOf<T>(*object) : nullptr;
}

void SetText(TICaptureString& string, const std::string& text)
{
    string.BeginCapture();
    string.SetValue(text.c_str());
    string.EndCapture();
}

bool IsLink(const std::string& path)
{
    struct stat status
    {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

// param_ids and param_paths are matched by position: entry j of both describes column j of the
// analysis.
CPCAnalyzeAction::CPCAnalyzeAction(const Containers::IConstNamedAttributes& attributes)
    : m_paramIds(SplitText(TextOf(attributes, "param_ids"), ';', true)),
      m_paramPaths(SplitText(TextOf(attributes, "param_paths"), ';', true)),
      m_wildcards(NormalizedPath(TextOf(attributes, "wildcards"))),
      m_wildcardsStringId(TextOf(attributes, "wildcards_string_id")),
      m_filesCollectionId(TextOf(attributes, "io_files_collection_id")),
      m_resultsCollectionId(TextOf(attributes, "results_collection_id")),
      m_resultsStringId(TextOf(attributes, "results_string_id")), m_propertyId(TextOf(attributes, "property_id")),
      m_accuracyParamId(TextOf(attributes, "accuracy_param_id")),
      m_currentFileStringId(TextOf(attributes, "current_file_path_string_id"))
{
    m_roots.AddPaths(TextOf(attributes, "root_path").c_str(), ';');
}

// Unbinds first, because m_params is appended to and a second Bind would otherwise double its
// columns.
bool CPCAnalyzeAction::Bind(IAppModelConnect& connection)
{
    Unbind();
    bool found = true;
    m_property =
        FindTypedObjectIfNamed<TICaptureCustomProperty>(connection, m_propertyId.c_str(), m_log, "property", found);
    m_resultsString =
        FindTypedObjectIfNamed<TICaptureString>(connection, m_resultsStringId.c_str(), m_log, "string", found);
    m_wildcardsString =
        FindTypedObjectIfNamed<TIConstCaptureString>(connection, m_wildcardsStringId.c_str(), m_log, "string", found);
    m_currentFileString =
        FindTypedObjectIfNamed<TICaptureString>(connection, m_currentFileStringId.c_str(), m_log, "string", found);
    m_accuracyParam =
        FindTypedObjectIfNamed<TICaptureParam>(connection, m_accuracyParamId.c_str(), m_log, "param", found);
    // An id that is not found still pushes its null, so that m_params[j] stays beside
    // m_paramPaths[j].
    for (const std::string& id : m_paramIds)
        m_params.push_back(
            FindTypedObjectIfNamed<TIConstCaptureParam>(connection, id.c_str(), m_log, "parameter", found));
    m_files = FindTypedObjectIfNamed<ICollection>(connection, m_filesCollectionId.c_str(), m_log, "collection", found);
    // The derived names are recorded as used in the model's first pass, so that the items get them.
    if (m_files == nullptr && !m_filesCollectionId.empty())
        connection.GetObject((m_filesCollectionId + "[].path").c_str());
    m_results =
        FindTypedObjectIfNamed<ICollection>(connection, m_resultsCollectionId.c_str(), m_log, "collection", found);
    if (m_results == nullptr && !m_resultsCollectionId.empty())
        for (const char* suffix : {"[].name", "[].x", "[].y"})
            connection.GetObject((m_resultsCollectionId + suffix).c_str());
    // The property alone decides success; the other objects are optional, and each pointer is
    // tested for null before it is used.
    return m_property != nullptr;
}

void CPCAnalyzeAction::Unbind()
{
    m_wildcardsString = nullptr;
    m_params.clear();
    m_files = nullptr;
    m_property = nullptr;
    m_resultsString = nullptr;
    m_currentFileString = nullptr;
    m_accuracyParam = nullptr;
    m_results = nullptr;
}

// A null root marks a path from the files collection, which is resolved through the root paths. A
// file that fails a test is left out whole, with no row, name or path, so the lists stay in step.
void CPCAnalyzeAction::ReadFile(const char* root, const std::string& path)
{
    if (!m_wildcards.empty()) {
        bool matches = false;
        for (const std::string& pattern : SplitText(m_wildcards, ';', false))
            matches = matches || Core::StrMatchWildcard(path.c_str(), pattern.c_str(), false, '\0');
        if (!matches)
            return;
    }
    if (m_paramPaths.empty())
        return;
    Core::CCharString full(path.c_str());
    if (root != nullptr) {
        System::CFilePath joined(root);
        joined.Append(path.c_str());
        full = joined.GetPath();
    } else {
        m_roots.ResolvePath(full, true, -1);
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.LoadFile(full.GetCString()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
        return;

    std::vector<double> row;
    for (size_t j = 0; j < m_paramPaths.size(); ++j) {
        if (m_paramPaths[j].empty())
            continue;
        const std::vector<std::string> segments = SplitText(m_paramPaths[j], '/', true);
        const tinyxml2::XMLElement* element = document.RootElement();
        // All segments but the last step down through child elements, and the last names an
        // attribute: "Osc/Env/attack" reads attack from the first Env in the first Osc below the
        // root. A single segment reads an attribute of the root element itself.
        for (size_t s = 0; element != nullptr && s + 1 < segments.size(); ++s)
            element = element->FirstChildElement(segments[s].c_str());
        const char* attribute = element != nullptr ? element->Attribute(segments.back().c_str()) : nullptr;
        const TIConstCaptureParam* param = j < m_params.size() ? m_params[j] : nullptr;
        double value = 0;
        // A missing element or attribute falls back on the parameter's default, or on 0 where
        // there is no parameter.
        if (attribute != nullptr)
            value = ParseDouble(attribute);
        else if (param != nullptr)
            value = param->GetInfo().GetDefault();
        // Rows hold positions rather than values, which puts parameters with different ranges on
        // one scale. The plane actions convert the same way and would disagree with the model if
        // this changed.
        if (param != nullptr && param->GetInfo().GetPositionMapper() != nullptr)
            value = param->GetInfo().GetPositionMapper()->ValueToPosition(value);
        row.resize(j + 1, value);
    }
    CPCAModel& model = m_value.GetModel();
    // The row needs one entry per path and one per parameter id. With 3 ids and 2 paths a row has
    // 2 entries against 3 variables, and no file is accepted.
    if (row.size() != m_paramPaths.size() || static_cast<int>(row.size()) != model.GetVariablesCount())
        return;
    model.AddRow(row.data());
    m_names.push_back(TakeText(System::CFilePath(path.c_str()).GetFileNameWithoutExtension()));
    m_paths.push_back(path);
    if (m_currentFileString != nullptr)
        m_fullPaths.emplace_back(full.GetCString());
}

// The relative part grows with each level while the root stays fixed, so patterns are matched and
// paths published relative to the root. The root is depth 0; a folder at depth 64 is not opened.
void CPCAnalyzeAction::ScanFolder(const std::string& root, const std::string& relative, int depth)
{
    if (depth >= kMaxDepth)
        return;
    System::CFilePath folder(root.c_str());
    folder.Append(relative.c_str());
    System::CDirectoryWalker walker(folder.GetPath());
    for (walker.GoToFirst(); !walker.IsEnd(); walker.GoToNext()) {
        const std::string name = walker.GetValue();
        if (name == "." || name == "..")
            continue;
        System::CFilePath entry(relative.c_str());
        entry.Append(name.c_str());
        if (walker.IsDirectory()) {
            System::CFilePath absolute(folder.GetPath());
            absolute.Append(name.c_str());
            // A link is never followed: a loop would make the walk endless.
            if (!IsLink(absolute.GetPath()))
                ScanFolder(root, entry.GetPath(), depth + 1);
        } else {
            entry.Normalize();
            ReadFile(root.c_str(), entry.GetPath());
        }
    }
}

void CPCAnalyzeAction::Execute()
{
    if (m_property == nullptr)
        return;
    CPCAModel& model = m_value.GetModel();
    model.Clear();
    // Set before any file is read, because ReadFile compares each row's length with it.
    model.SetVariablesCount(static_cast<int>(m_params.size()));
    m_names.clear();
    m_paths.clear();
    m_fullPaths.clear();
    if (m_wildcardsString != nullptr)
        m_wildcards = NormalizedPath(m_wildcardsString->GetValue());
    // A bound collection takes the place of the folder walk even when it is empty. Items without a
    // path string are passed over.
    if (m_files != nullptr) {
        for (int i = 0; i < m_files->GetCount(); ++i)
            if (auto* path = ItemObject<TIConstCaptureString>(ItemOf(*m_files, i), "path"))
                ReadFile(nullptr, NormalizedPath(path->GetValue()));
    } else {
        for (int r = 0; r < m_roots.GetCount(); ++r)
            ScanFolder(m_roots.GetPath(r), "", 0);
    }
    model.Compute();
    m_property->SetValue(m_value);
    Publish();
    m_names.clear();
    m_paths.clear();
    m_fullPaths.clear();
}

// Each output is optional. The plane's x is the last column of the projection and its y the one
// before.
void CPCAnalyzeAction::Publish()
{
    const CPCAModel& model = m_value.GetModel();
    if (m_accuracyParam != nullptr) {
        const auto* mapper = m_accuracyParam->GetInfo().GetPositionMapper();
        const double accuracy = model.GetAccuracy(2);
        GUIActions::SetInCapture(*m_accuracyParam, mapper != nullptr ? mapper->PositionToValue(accuracy) : accuracy);
    }
    const Eigen::MatrixXd p = model.GetNormalizedProjection();
    const Eigen::Index last = p.cols() - 1;
    if (m_resultsString != nullptr) {
        std::string text;
        text.reserve(static_cast<size_t>(p.rows()) * 50);
        if (p.cols() > 1)
            for (Eigen::Index i = 0; i < p.rows(); ++i)
                text += m_names[static_cast<size_t>(i)] + ";" + FixedText(p(i, last)) + ";" +
                        FixedText(p(i, last - 1)) + "\n";
        SetText(*m_resultsString, text);
    }
    if (m_results != nullptr) {
        // With fewer than two columns there is no plane, so the collection is emptied rather than
        // left with the last run's points.
        m_results->SetCount(p.cols() < 2 ? 0 : static_cast<int>(p.rows()));
        for (Eigen::Index i = 0; p.cols() >= 2 && i < p.rows(); ++i) {
            DataModel::ICollectionItem* item = ItemOf(*m_results, static_cast<int>(i));
            if (auto* name = ItemObject<TICaptureString>(item, "name"))
                SetText(*name, static_cast<size_t>(i) < m_names.size() ? m_names[static_cast<size_t>(i)] : "");
            if (auto* x = ItemObject<TICaptureParam>(item, "x"))
                GUIActions::SetInCapture(*x, p(i, last));
            if (auto* y = ItemObject<TICaptureParam>(item, "y"))
                GUIActions::SetInCapture(*y, p(i, last - 1));
        }
    }
    if (m_currentFileString != nullptr) {
        m_currentFileString->BeginCapture();
        for (const std::string& path : m_fullPaths)
            m_currentFileString->SetValue(path.c_str());
        m_currentFileString->EndCapture();
    }
    // Each listed path is read at most once, so equal counts mean that no file was dropped and the
    // list can stand. With 5 listed and 1 unreadable, it shrinks to the 4 paths read, and item i
    // again belongs to row i.
    if (m_files != nullptr && m_files->GetCount() != static_cast<int>(m_paths.size())) {
        m_files->SetCount(static_cast<int>(m_paths.size()));
        for (size_t i = 0; i < m_paths.size(); ++i)
            if (auto* path = ItemObject<TICaptureString>(ItemOf(*m_files, static_cast<int>(i)), "path"))
                SetText(*path, m_paths[i]);
    }
}

} // namespace Tessik::AppEngine::ModelActions

namespace Tessik::AppEngine::ModelActions {

// The strings are the type names under which the factory knows the actions. PCAnalyze brings its
// own factory class, and the two plane actions use the dialog-action template.
void RegisterModelActionTypes(CSkinModelFactory& factory)
{
    factory.AddBuiltInActionFactory("PCAnalyze", new CPCAnalyzeActionFactory(), true);
    factory.AddBuiltInActionFactory("PCProject", new GUIActions::TDialogActionFactory<CPCProjectAction>(), true);
    factory.AddBuiltInActionFactory("PCSynthesize", new GUIActions::TDialogActionFactory<CPCSynthesizeAction>(), true);
}

} // namespace Tessik::AppEngine::ModelActions
