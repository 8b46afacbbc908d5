/*
 * Exception makes its UTF-8 what() text once, from the message; Assert formats the message with
 * the caller's file and line.
 */
#include "Runtime/SysExcept.h"

#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

Exception::Exception(String Msg) : FMessage(std::move(Msg)), FWhat(ToUtf8(FMessage)) {}

void Assert(bool Condition, const String& Msg, const char* File, int Line) {
  if (Condition) return;
  throw EAssertionFailed(Format(u"%s (%s, line %d)", {Msg, FromUtf8(File ? File : ""), int32_t(Line)}));
}

void AbstractError() { throw EAbstractError(u"Abstract Error"); }
