// The exception classes of the runtime. Every error object carries its class name and a message,
// so a handler can show "ClassName:Message" as the application does.
#pragma once

#include "Runtime/SysTypes.h"

#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(String Msg);
  virtual String ClassName() const { return u"Exception"; }
  const String& Message() const { return FMessage; }
  const char* what() const noexcept override { return FWhat.c_str(); }

private:
  String FMessage;
  std::string FWhat;  // UTF-8 copy for std::exception handlers and test output
};

// Declares an exception class that adds nothing but its name.
#define QK_DECLARE_EXCEPTION(Name, Base)                         \
  class Name : public Base {                                     \
  public:                                                        \
    using Base::Base;                                            \
    String ClassName() const override { return u"" #Name; }      \
  }

QK_DECLARE_EXCEPTION(EConvertError, Exception);
QK_DECLARE_EXCEPTION(EAbstractError, Exception);
QK_DECLARE_EXCEPTION(EAssertionFailed, Exception);
QK_DECLARE_EXCEPTION(EListError, Exception);
QK_DECLARE_EXCEPTION(EStringListError, Exception);
QK_DECLARE_EXCEPTION(EInvalidOperation, Exception);
QK_DECLARE_EXCEPTION(EInvalidPointer, Exception);
QK_DECLARE_EXCEPTION(EOutOfMemory, Exception);
QK_DECLARE_EXCEPTION(ERegistryException, Exception);
QK_DECLARE_EXCEPTION(EInOutError, Exception);
QK_DECLARE_EXCEPTION(EOSError, Exception);
QK_DECLARE_EXCEPTION(EExternal, Exception);
QK_DECLARE_EXCEPTION(EIntError, EExternal);
QK_DECLARE_EXCEPTION(EDivByZero, EIntError);
QK_DECLARE_EXCEPTION(ERangeError, EIntError);
QK_DECLARE_EXCEPTION(EIntOverflow, EIntError);
QK_DECLARE_EXCEPTION(EMathError, EExternal);
QK_DECLARE_EXCEPTION(EInvalidOp, EMathError);
QK_DECLARE_EXCEPTION(EZeroDivide, EMathError);
QK_DECLARE_EXCEPTION(EOverflow, EMathError);

// An automation error of the COM layer: a description and the numeric error code (an HRESULT).
class EOleError : public Exception {
public:
  using Exception::Exception;
  String ClassName() const override { return u"EOleError"; }
};

class EOleSysError : public EOleError {
public:
  EOleSysError(String Msg, int32_t ErrorCode) : EOleError(std::move(Msg)), FErrorCode(ErrorCode) {}
  String ClassName() const override { return u"EOleSysError"; }
  int32_t ErrorCode() const { return FErrorCode; }

private:
  int32_t FErrorCode;
};

class EOleException : public EOleSysError {
public:
  EOleException(String Msg, int32_t ErrorCode, String Source = {})
      : EOleSysError(std::move(Msg), ErrorCode), FSource(std::move(Source)) {}
  String ClassName() const override { return u"EOleException"; }
  const String& Source() const { return FSource; }

private:
  String FSource;
};

// Raises EAssertionFailed with "Msg (File, line N)" when Condition is false.
// (The compiler fills in the caller's file and line.)
void Assert(bool Condition, const String& Msg = u"Assertion failed", const char* File = __builtin_FILE(),
            int Line = __builtin_LINE());

// Raises the runtime's abstract-call error: the body of every virtual that no class implements.
[[noreturn]] void AbstractError();
