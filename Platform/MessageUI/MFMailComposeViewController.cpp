#include "Platform/MessageUI/MFMailComposeViewController.h"

#include <atomic>

K_DEFINE_CLASS(MFMailComposeViewController)

namespace {
std::atomic<bool> mailAccount{false};
}  // namespace

bool MFMailComposeViewController::canSendMail() { return mailAccount; }
void MFMailComposeViewController::setCanSendMail(bool canSend) { mailAccount = canSend; }
