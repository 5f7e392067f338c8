// The page's side of WebHost: canvas size, pointer and keyboard events, the hidden input
// element that carries text (and a phone's on-screen keyboard), page visibility, and the
// page's own hooks for the first frame and a missing WebGL 2 (Module.onFirstFrame,
// Module.onNoWebGL, set by index.html).
mergeInto(LibraryManager.library, {
  $ZarvekPage: {
    // Drawing-buffer pixels per CSS pixel at most: crisp on phones without paying for 3x or
    // 4x screens with a bloom chain four times the size.
    maxPixelRatio: 2,
    host: 0,
    pointerFn: 0,
    keyFn: 0,
    stepFn: 0,
    canvas: null,
    input: null,
    textWanted: false,
    // The input element's text as the game last saw it, by code points.
    mirror: [],
    // Touch and pen pointers by the browser's id: the slot whose 1 + index is the game's id.
    slots: [],

    pointer: function (kind, id, x, y) {
      {{{ makeDynCall('viiidd', 'ZarvekPage.pointerFn') }}}(ZarvekPage.host, kind, id, x, y);
    },
    step: function () {
      {{{ makeDynCall('vi', 'ZarvekPage.stepFn') }}}(ZarvekPage.host);
    },
    key: function (kind, text) {
      var pointer = 0;
      if (text) {
        var size = lengthBytesUTF8(text) + 1;
        pointer = _malloc(size);
        stringToUTF8(text, pointer, size);
      }
      {{{ makeDynCall('viii', 'ZarvekPage.keyFn') }}}(ZarvekPage.host, kind, pointer);
      if (pointer) {
        _free(pointer);
      }
    },
    // Drawing-buffer pixels from the canvas's lower-left corner, y up, as the game counts.
    toPixels: function (event) {
      var canvas = ZarvekPage.canvas;
      var rect = canvas.getBoundingClientRect();
      var sx = rect.width > 0 ? canvas.width / rect.width : 1;
      var sy = rect.height > 0 ? canvas.height / rect.height : 1;
      return [(event.clientX - rect.left) * sx, (rect.bottom - event.clientY) * sy];
    },
    slotOf: function (browserId, take) {
      var slots = ZarvekPage.slots;
      for (var i = 0; i < slots.length; i++) {
        if (slots[i] === browserId) {
          return i;
        }
      }
      if (!take) {
        return -1;
      }
      for (var j = 0; j < slots.length; j++) {
        if (slots[j] === null) {
          slots[j] = browserId;
          return j;
        }
      }
      slots.push(browserId);
      return slots.length - 1;
    },
    gameId: function (event, take) {
      if (event.pointerType === 'mouse') {
        return 0;
      }
      var slot = ZarvekPage.slotOf(event.pointerId, take);
      return slot < 0 ? -1 : 1 + slot;
    },
    release: function (event) {
      if (event.pointerType !== 'mouse') {
        var slot = ZarvekPage.slotOf(event.pointerId, false);
        if (slot >= 0) {
          ZarvekPage.slots[slot] = null;
        }
      }
    },
    focusInput: function () {
      var input = ZarvekPage.input;
      if (ZarvekPage.textWanted && document.activeElement !== input) {
        input.focus({ preventScroll: true });
      }
    },

    attachPointers: function (canvas) {
      canvas.addEventListener('pointerdown', function (event) {
        if (event.pointerType === 'mouse' && event.button !== 0) {
          return;
        }
        var id = ZarvekPage.gameId(event, true);
        try {
          canvas.setPointerCapture(event.pointerId);
        } catch (e) {}
        var at = ZarvekPage.toPixels(event);
        ZarvekPage.pointer(0, id, at[0], at[1]);
        // No text selection, focus change or emulated mouse events from a press on the game.
        event.preventDefault();
      });
      canvas.addEventListener('pointermove', function (event) {
        var id = ZarvekPage.gameId(event, false);
        if (id < 0) {
          return;
        }
        var at = ZarvekPage.toPixels(event);
        ZarvekPage.pointer(1, id, at[0], at[1]);
      });
      var up = function (event) {
        if (event.pointerType === 'mouse' && event.button !== 0) {
          return;
        }
        var id = ZarvekPage.gameId(event, false);
        if (id < 0) {
          return;
        }
        var at = ZarvekPage.toPixels(event);
        ZarvekPage.release(event);
        ZarvekPage.pointer(2, id, at[0], at[1]);
        // A phone opens its keyboard only for a focus inside a gesture: the frame that takes
        // this release (and may focus the game's field) runs now, and the focus follows.
        ZarvekPage.step();
        ZarvekPage.focusInput();
      };
      canvas.addEventListener('pointerup', up);
      canvas.addEventListener('pointercancel', up);
      canvas.addEventListener('contextmenu', function (event) {
        event.preventDefault();
      });
    },

    attachKeys: function (input) {
      input.addEventListener('input', function () {
        var now = Array.from(input.value);
        var old = ZarvekPage.mirror;
        var common = 0;
        while (common < old.length && common < now.length && old[common] === now[common]) {
          common++;
        }
        for (var i = common; i < old.length; i++) {
          ZarvekPage.key(1, null);
        }
        if (common < now.length) {
          ZarvekPage.key(0, now.slice(common).join(''));
        }
        ZarvekPage.mirror = now;
      });
      var paste = function (event) {
        if (!ZarvekPage.textWanted) {
          return;
        }
        var text = event.clipboardData ? event.clipboardData.getData('text') : '';
        event.preventDefault();
        ZarvekPage.key(3, text);
      };
      input.addEventListener('paste', paste);
      document.addEventListener('paste', function (event) {
        if (event.target !== input) {
          paste(event);
        }
      });
      document.addEventListener('keydown', function (event) {
        if (event.isComposing) {
          return;
        }
        var inInput = document.activeElement === input;
        if (event.key === 'Enter') {
          event.preventDefault();
          if (!event.repeat) {
            ZarvekPage.key(2, null);
          }
          return;
        }
        if (event.key === 'Escape') {
          // Back one screen, as a phone's Back key.
          event.preventDefault();
          if (!event.repeat) {
            ZarvekPage.key(5, null);
          }
          return;
        }
        if (event.key === 'Backspace') {
          // In the input element the deletion comes back as its input event.
          if (!inInput) {
            event.preventDefault();
            ZarvekPage.key(1, null);
          }
          return;
        }
        if (event.repeat) {
          return;
        }
        // The paste event brings the text.
        if ((event.ctrlKey || event.metaKey) && (event.key === 'v' || event.key === 'V')) {
          return;
        }
        // Typing while a field waits for it goes into the input element.
        if (!inInput && ZarvekPage.textWanted) {
          ZarvekPage.focusInput();
        }
        ZarvekPage.key(4, null);
      });
    },
  },

  zarvek_page_attach__deps: ['$ZarvekPage', 'malloc', 'free'],
  zarvek_page_attach: function (host, pointerFn, keyFn, visibilityFn, pageHideFn, stepFn, hiddenTickMs) {
    ZarvekPage.host = host;
    ZarvekPage.stepFn = stepFn;
    ZarvekPage.pointerFn = pointerFn;
    ZarvekPage.keyFn = keyFn;
    var canvas = (Module.canvas = Module.canvas || document.getElementById('canvas'));
    ZarvekPage.canvas = canvas;
    var input = document.createElement('input');
    input.type = 'text';
    input.id = 'zarvek-text';
    input.setAttribute('autocomplete', 'off');
    input.setAttribute('autocorrect', 'off');
    input.setAttribute('autocapitalize', 'characters');
    input.setAttribute('spellcheck', 'false');
    input.setAttribute('enterkeyhint', 'go');
    input.setAttribute('aria-hidden', 'true');
    input.tabIndex = -1;
    // Out of sight but focusable; 16 px so a phone does not zoom in on focus.
    input.style.cssText =
      'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
      'font-size:16px;background:transparent;color:transparent;caret-color:transparent;';
    document.body.appendChild(input);
    ZarvekPage.input = input;
    ZarvekPage.attachPointers(canvas);
    ZarvekPage.attachKeys(input);
    // A hidden page gets no animation frames; a timer steps the game meanwhile.
    var hiddenTimer = null;
    var visibility = function () {
      var hidden = document.hidden;
      {{{ makeDynCall('vii', 'visibilityFn') }}}(host, hidden ? 1 : 0);
      if (hidden && hiddenTimer === null) {
        hiddenTimer = setInterval(function () {
          ZarvekPage.step();
        }, hiddenTickMs);
      } else if (!hidden && hiddenTimer !== null) {
        clearInterval(hiddenTimer);
        hiddenTimer = null;
      }
    };
    document.addEventListener('visibilitychange', visibility);
    if (document.hidden) {
      visibility();
    }
    window.addEventListener('pagehide', function () {
      {{{ makeDynCall('vi', 'pageHideFn') }}}(host);
    });
  },

  zarvek_page_sync_canvas__deps: ['$ZarvekPage'],
  zarvek_page_sync_canvas: function (widthPointer, heightPointer) {
    var canvas = ZarvekPage.canvas;
    var ratio = Math.min(window.devicePixelRatio || 1, ZarvekPage.maxPixelRatio);
    var width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    var height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width) {
      canvas.width = width;
    }
    if (canvas.height !== height) {
      canvas.height = height;
    }
    HEAP32[widthPointer >> 2] = width;
    HEAP32[heightPointer >> 2] = height;
  },

  zarvek_page_text_input__deps: ['$ZarvekPage'],
  zarvek_page_text_input: function (active, textPointer) {
    var input = ZarvekPage.input;
    var text = UTF8ToString(textPointer);
    ZarvekPage.textWanted = !!active;
    if (input.value !== text) {
      input.value = text;
    }
    ZarvekPage.mirror = Array.from(text);
    if (active) {
      ZarvekPage.focusInput();
    } else if (document.activeElement === input) {
      input.blur();
    }
  },

  zarvek_page_first_frame: function () {
    if (window.zarvek) {
      window.zarvek.ready = true;
    }
    if (typeof Module.onFirstFrame === 'function') {
      Module.onFirstFrame();
    }
  },

  zarvek_page_no_webgl: function () {
    if (typeof Module.onNoWebGL === 'function') {
      Module.onNoWebGL();
    }
  },
});
