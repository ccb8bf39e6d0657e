/*
 * Defines the main window's constructor and a set of its member functions; the constructor hands
 * the start parameters to FormCreate, and each other function here does nothing beyond what its
 * one-line body shows.
 */
#include "app/Main.h"

TMainForm::TMainForm(const QStringList &parameters, QWidget *parent) : QMainWindow(parent) { FormCreate(parameters); }
TMainForm::~TMainForm() = default;
void TMainForm::FormCreate(const QStringList &) {}
// Passes every event on to QMainWindow's own filter, so nothing is intercepted here.
bool TMainForm::eventFilter(QObject *watched, QEvent *event) { return QMainWindow::eventFilter(watched, event); }
void TMainForm::FormKeyUp(int, Qt::KeyboardModifiers) {}
void TMainForm::PageChange() {}
void TMainForm::Image1Click() {}
void TMainForm::btnVpisSerijskeClick() {}
void TMainForm::SetCompactWidth() {}
void TMainForm::SetFullWidth() {}
void TMainForm::SetCollapsedHeight() {}
void TMainForm::ShowLogMemo(bool) {}
void TMainForm::CreateHeader() {}
void TMainForm::CreateRightColumn() {}
void TMainForm::CreateTabUserMem() {}
void TMainForm::CreateTabRegBanks() {}
void TMainForm::SelectPage(QWidget *) {}
void TMainForm::SetPageVisible(QWidget *, bool) {}
bool TMainForm::IsPageShown(const QWidget *) const { return false; }
