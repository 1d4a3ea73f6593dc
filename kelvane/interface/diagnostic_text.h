#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kelvane/platform/plist.h"
#include "kelvane/platform/registry.h"

namespace kelvane {

/// Builds the indented text that describes one service of the registry:
///
///     +KSAVBRealtimeTransmitQueue
///         Can Transmit Frames: YES
///         |+KSAVBOutputUserSpaceStream
///         |    Stream ID: 0x0200001234560001
class DiagnosticText {
 public:
  /// Renders a value, to the end of its last line.
  using Style = std::string (*)(const Plist& value);

  struct Row {
    const char* label;
    std::string_view key;
    Style style;
  };

  /// How the children of one class are described.
  struct Child {
    std::string_view className;
    std::string (*describe)(const ServiceHandle& service, std::string_view indent);
  };

  /// Begins with the service's class.
  DiagnosticText(ServiceHandle service, std::string_view indent);

  /// Adds a line for each of these properties of the service.
  DiagnosticText& properties(std::initializer_list<Row> rows);

  /// Adds a line that shows `value`, or says that a null one could not be read.
  DiagnosticText& value(const char* label, const Plist& value, const std::function<std::string(const Plist&)>& style);

  DiagnosticText& line(const char* text);

  /// Adds each child by the first entry whose class it is a kind of, and leaves out the others.
  DiagnosticText& children(std::initializer_list<Child> kinds);

  const ServiceHandle& service() const { return service_; }
  const std::string& indent() const { return indent_; }
  const std::string& text() const { return text_; }

  // Styles. A number shows as many low bits as the style is wide.
  static std::string boolean(const Plist& value);
  static std::string string(const Plist& value);
  static std::string macAddress(const Plist& value);
  static std::string hex16(const Plist& value);
  static std::string hex64(const Plist& value);
  template <class T>
  static std::string decimal(const Plist& value) {
    return std::to_string(value.numberOr<T>()) + '\n';
  }

  /// The name that an eight-bit number has in `names`, or else that it is unknown.
  static std::string named(const Plist& value, std::span<const char* const> names);

 private:
  const ServiceHandle service_;
  const std::string indent_;
  std::string text_;
};

}  // namespace kelvane
