// The shell's build settings for the interface, read-only: window.orvane =
// {serviceOrigin, version}. The shell puts the values in place of the marker below.
Object.defineProperty(window, 'orvane', {
  value: Object.freeze(/*@shell-info*/ {}),
  writable: false,
  configurable: false,
  enumerable: false,
});
