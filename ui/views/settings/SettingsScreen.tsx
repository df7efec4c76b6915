import { useEffect, useRef, useState } from 'preact/hooks';
import { MIN_INTERVAL_SECONDS, startAlertEngine } from '../../alerts/engine';
import { BASE_CURRENCIES, defaultSettings, loadSettings, saveSettings, type Settings } from '../../api/settings';
import { editedRefreshSeconds } from './refresh-seconds';
import { SettingsField } from './SettingsField';
import { NeutralBox } from '../../kit/NeutralBox';
import './SettingsScreen.css';

const SAVED_NOTICE_MS = 1500;

/**
 * Edits the service origin, the alert engine's interval and the portfolio's base currency. Edits stay on screen until
 * "Save"; leaving the view without saving discards them.
 */
export function SettingsScreen() {
  const [edited, setEdited] = useState<Settings>(loadSettings);
  const [saved, setSaved] = useState(false);
  const noticeTimers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const timers = noticeTimers.current;
    return () => timers.forEach(clearTimeout);
  }, []);

  const editInterval = (input: HTMLInputElement) => {
    const seconds = editedRefreshSeconds(input.value);
    // The field shows the edited value at once, even when the state does not change
    // (typing 0 over 30), so write it back here rather than waiting for a redraw.
    if (Number(input.value) !== seconds) input.value = String(seconds);
    setEdited((current) => ({ ...current, refreshSeconds: seconds }));
  };

  const save = () => {
    let merged: Settings;
    try {
      merged = saveSettings(edited);
    } catch {
      // A refused write ends the save: no restart, no notice, the edits stay on screen.
      return;
    }
    setEdited(merged);
    startAlertEngine();
    setSaved(true);
    // Each save hides the notice 1.5 s after itself, so a quick second save does not extend it.
    const timer = setTimeout(() => {
      noticeTimers.current.delete(timer);
      setSaved(false);
    }, SAVED_NOTICE_MS);
    noticeTimers.current.add(timer);
  };

  return (
    <NeutralBox class="settings-screen" caption="Settings">
      <div class="settings-body">
        <SettingsField
          caption="API base"
          hint={`The desktop app calls this origin for quotes, charts, and search. Defaults to ${defaultSettings().apiBase}.`}
        >
          <input
            class="neutral-field settings-field-input"
            value={edited.apiBase}
            onInput={(e) => {
              const apiBase = e.currentTarget.value;
              setEdited((current) => ({ ...current, apiBase }));
            }}
          />
        </SettingsField>
        <SettingsField
          caption="Refresh interval (seconds)"
          hint="How often the alert engine checks prices. Minimum 15s."
        >
          <input
            class="neutral-field settings-field-input settings-interval"
            type="number"
            min={MIN_INTERVAL_SECONDS}
            value={String(edited.refreshSeconds)}
            onInput={(e) => editInterval(e.currentTarget)}
          />
        </SettingsField>
        <SettingsField caption="Base currency" hint="The portfolio's totals are converted into this currency.">
          <select
            class="neutral-field settings-field-input settings-currency"
            value={edited.baseCurrency}
            onChange={(e) => {
              const baseCurrency = e.currentTarget.value;
              setEdited((current) => ({ ...current, baseCurrency }));
            }}
          >
            {BASE_CURRENCIES.map((code) => (
              <option key={code} value={code}>
                {code}
              </option>
            ))}
          </select>
        </SettingsField>
        <div class="settings-actions row">
          <button type="button" class="settings-save neutral-button" onClick={save}>
            Save
          </button>
          {/* A live region from the start, so that a reader announces the notice when it shows. */}
          <span class="settings-saved" role="status">
            {saved ? 'Saved.' : ''}
          </span>
        </div>
      </div>
    </NeutralBox>
  );
}
