// The refresh accounting (see refresh_account.h).
#include "platform/refresh_account.h"

void RefreshAccount::WaitBegins(int64_t now) {
  if (synced_ && now > sync_) missed_ += now - sync_;
  synced_ = true;
  afterWait_ = true;
  sync_ = now + 1;
}

void RefreshAccount::SleepEnds(int64_t at) {
  synced_ = true;
  afterWait_ = true;
  sync_ = at + 1;
}

RefreshAccount::Presented RefreshAccount::PresentEnds(int64_t now) {
  if (synced_) {
    // With the sync point at refresh 10, a Present ending in 12 misses 2 after a wait, but 1 after
    // another Present, which had until 11.
    const int64_t due = afterWait_ ? sync_ : sync_ + 1;
    if (now > due) missed_ += now - due;
  }
  Presented p;
  if (presented_ && now > lastPresent_) p.refreshes = static_cast<uint32_t>(now - lastPresent_);
  p.missed = static_cast<uint32_t>(missed_);
  // Hands over the waits' misses too, so each is reported once.
  missed_ = 0;
  presented_ = true;
  lastPresent_ = now;
  synced_ = true;
  afterWait_ = false;
  sync_ = now;
  return p;
}
