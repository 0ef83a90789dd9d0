/*
 * Gives scripts a counted "file" type backed by the add-on's CScriptFile, with every method bound
 * directly to that class except open, which passes through a check of the path first. The type is
 * registered before its behaviours and methods, because each of those names it. A script creates
 * an object with the factory, opens it, reads or writes, and closes it.
 */
#include "scripting/ScriptFile.h"

#include <angelscript.h>
#include <angelscript/scriptfile.h>

#include <string>
#include <sys/stat.h>

namespace Tessik::AngelScriptEngine {

using namespace AngelScript;

namespace {

CScriptFile* NewScriptFile()
{
    return new CScriptFile();
}

// A path that does not exist yet may be created by a write mode; an existing one must be a regular file.
int OpenRegularFile(const std::string& path, const std::string& mode, CScriptFile* file)
{
    struct stat info;
    // info is read only when stat succeeded. stat follows symbolic links, so a link to a device is
    // refused as well. A refusal returns before Open, leaving the file object as it was.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return -1;
    return file->Open(path, mode);
}

} // namespace

void RegisterGuardedScriptFile(asIScriptEngine* engine)
{
    engine->RegisterObjectType("file", 0, asOBJ_REF);
    // A plain function without an object, as a factory has none yet; the new object's first
    // reference goes to the script.
    engine->RegisterObjectBehaviour("file", asBEHAVE_FACTORY, "file @f()", asFUNCTION(NewScriptFile), asCALL_CDECL);
    engine->RegisterObjectBehaviour("file", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptFile, AddRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("file", asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptFile, Release),
                                    asCALL_THISCALL);
    // The object comes last to match OpenRegularFile, whose parameters are path, mode and then the
    // file.
    engine->RegisterObjectMethod("file", "int open(const string &in, const string &in)", asFUNCTION(OpenRegularFile),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("file", "int close()", asMETHOD(CScriptFile, Close), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int getSize() const", asMETHOD(CScriptFile, GetSize), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "bool isEndOfFile() const", asMETHOD(CScriptFile, IsEOF), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "string readString(uint)", asMETHOD(CScriptFile, ReadString), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "string readLine()", asMETHOD(CScriptFile, ReadLine), asCALL_THISCALL);
    // Integers are 64 bits wide on the script's side; the uint gives their width in the file, in
    // bytes.
    engine->RegisterObjectMethod("file", "int64 readInt(uint)", asMETHOD(CScriptFile, ReadInt), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "uint64 readUInt(uint)", asMETHOD(CScriptFile, ReadUInt), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "float readFloat()", asMETHOD(CScriptFile, ReadFloat), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "double readDouble()", asMETHOD(CScriptFile, ReadDouble), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int writeString(const string &in)", asMETHOD(CScriptFile, WriteString),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int writeInt(int64, uint)", asMETHOD(CScriptFile, WriteInt), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int writeUInt(uint64, uint)", asMETHOD(CScriptFile, WriteUInt),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int writeFloat(float)", asMETHOD(CScriptFile, WriteFloat), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int writeDouble(double)", asMETHOD(CScriptFile, WriteDouble),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int getPos() const", asMETHOD(CScriptFile, GetPos), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int setPos(int)", asMETHOD(CScriptFile, SetPos), asCALL_THISCALL);
    engine->RegisterObjectMethod("file", "int movePos(int)", asMETHOD(CScriptFile, MovePos), asCALL_THISCALL);
    // Exposed as a plain field, which the number methods consult on each call. With it set,
    // readInt(2) turns the bytes 1 and 2 into 258; without it, into 513.
    engine->RegisterObjectProperty("file", "bool mostSignificantByteFirst",
                                   asOFFSET(CScriptFile, mostSignificantByteFirst));
}

} // namespace Tessik::AngelScriptEngine
