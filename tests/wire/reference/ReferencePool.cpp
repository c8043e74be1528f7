/*
 * Walks the generated descriptors of the reference schema and reads the list of type keys, so that
 * tests can compare the two. Each lookup in the generated pool first goes through BodiesFile,
 * which also gives the file the import walk starts from. Type names leave here without the package
 * prefix, and FindReferenceMessage puts it back.
 */
#include "ReferencePool.h"

#include "bodies.pb.h"

#include <fstream>
#include <set>

namespace wire_reference_test {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

const std::string kPackage = "wire_reference";

// Naming an extension of bodies.proto keeps that file, and through it every
// file it imports, linked in and registered with the generated pool.
const FileDescriptor& BodiesFile() {
  return *DescriptorPool::generated_pool()->FindExtensionByNumber(
      wire_reference::Packet::descriptor(), wire_reference::login.number())->file();
}

// The insert result ends the recursion at a file seen before, so one imported along two paths
// counts once. A file of another package is neither kept nor searched for imports.
void CollectFiles(const FileDescriptor& file, std::set<const FileDescriptor*>& files) {
  if (file.package() != kPackage || !files.insert(&file).second) {
    return;
  }
  for (int i = 0; i < file.dependency_count(); ++i) {
    CollectFiles(*file.dependency(i), files);
  }
}

// The extra 1 drops the dot: "wire_reference.Packet" is cut after 14 + 1 characters and leaves
// "Packet". The name must begin with the package.
std::string WithoutPackage(const std::string& fullName) {
  return fullName.substr(kPackage.size() + 1);
}

void CollectEnum(const EnumDescriptor& type, std::vector<std::string>& names) {
  names.push_back(WithoutPackage(type.full_name()));
}

void CollectMessage(const Descriptor& type, std::vector<std::string>& names) {
  names.push_back(WithoutPackage(type.full_name()));
  for (int i = 0; i < type.nested_type_count(); ++i) {
    CollectMessage(*type.nested_type(i), names);
  }
  for (int i = 0; i < type.enum_type_count(); ++i) {
    CollectEnum(*type.enum_type(i), names);
  }
}

}  // namespace

std::vector<std::string> KeyedTypeNames() {
  // A line's position, counted from 0, is its type's key, so even a blank line takes a place. A
  // file that does not open gives an empty list.
  std::ifstream in(CLIENT_SOURCE_DIR "/tests/wire/reference/type_keys.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    names.push_back(line);
  }
  return names;
}

std::vector<std::string> ReferenceTypeNames() {
  std::set<const FileDescriptor*> files;
  CollectFiles(BodiesFile(), files);
  std::vector<std::string> names;
  for (const FileDescriptor* file : files) {
    for (int i = 0; i < file->message_type_count(); ++i) {
      CollectMessage(*file->message_type(i), names);
    }
    for (int i = 0; i < file->enum_type_count(); ++i) {
      CollectEnum(*file->enum_type(i), names);
    }
  }
  return names;
}

const Descriptor* FindReferenceMessage(const std::string& name) {
  BodiesFile();
  return DescriptorPool::generated_pool()->FindMessageTypeByName(kPackage + "." + name);
}

std::vector<const FieldDescriptor*> PacketBodies() {
  BodiesFile();
  std::vector<const FieldDescriptor*> bodies;
  DescriptorPool::generated_pool()->FindAllExtensions(wire_reference::Packet::descriptor(), &bodies);
  return bodies;
}

}  // namespace wire_reference_test
