// CrsFileBrowse: the file browser of the cross-platform file services. It shows nothing.
#pragma once

#include "Runtime/OneInstance.h"

class TCrsFileBrowser : public TOneInstance<TCrsFileBrowser> {
public:
  static TCrsFileBrowser* Create() { return CreateInstance<TCrsFileBrowser>(); }
  // Shows nothing; always false.
  bool ShowBrowser() { return false; }

protected:
  friend class TOneInstance<TCrsFileBrowser>;
  TCrsFileBrowser() = default;
  void Init() override;
};

// The process-wide instance, created by the module's start-up step.
extern TCrsFileBrowser* CrsFileBrowser;

void CrsFileBrowseStart();
void CrsFileBrowseStop();
