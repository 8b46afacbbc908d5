#include "Runtime/SysExcept.h"

#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

Exception::Exception(String Msg) : FMessage(std::move(Msg)), FWhat(ToUtf8(FMessage)) {}

void Assert(bool Condition, const String& Msg, std::source_location Where) {
  if (Condition) return;
  throw EAssertionFailed(Format(u"%s (%s, line %d)",
                                {Msg, FromUtf8(Where.file_name()), int32_t(Where.line())}));
}

void AbstractError() { throw EAbstractError(u"Abstract Error"); }
