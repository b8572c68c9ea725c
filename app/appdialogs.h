#pragma once
// The application's own dialogs that are built with the attribute sheets:
// the sheets come after the application, so the program installs them here
// and the application's commands reach them only through this.
class CLayboardApp;

class CAppDialogs {
public:
    virtual ~CAppDialogs() = default;
    // Runs the attribute defaults dialog of new text objects (loading it from
    // the profile and writing it back on OK).
    virtual void RunAttrDefaultsDialog(CLayboardApp* pApp) = 0;
};

// NULL until the program installs them (the commands then do nothing).
CAppDialogs* GetAppDialogs();
void SetAppDialogs(CAppDialogs* pDialogs);
