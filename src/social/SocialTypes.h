#pragma once

// Registers the clan, friend, chat and account popups with the component
// registry under their class names, so that their templates under "Popups/"
// can be instantiated. Call once at start, before the first popup.
void RegisterSocialTypes();
