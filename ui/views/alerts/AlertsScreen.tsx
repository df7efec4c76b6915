import { useEffect, useState } from 'preact/hooks';
import { addAlert, addDayChangeAlert, loadAlerts, removeAlert, type Alert } from '../../api/alert-store';
import { startAlertEngine } from '../../alerts/engine';
import { onAlertFired } from '../../alerts/fired-alerts';
import { useLatest } from '../../kit/useLatest';
import { isNotificationPermissionGranted, requestNotificationPermission } from '../../alerts/notifications';
import { AlertList } from './AlertList';
import { NewAlertForm, type AlertChoice } from './NewAlertForm';
import { PermissionBanner } from './PermissionBanner';
import './AlertsScreen.css';

/**
 * The local alerts: the notification permission banner, the new-alert form and the list.
 * The list is read when the view opens, after this view's own changes, and again whenever
 * the engine fires an alert, so that its row shows the firing at once.
 */
export function AlertsScreen() {
  const [alerts, setAlerts] = useState<Alert[]>(loadAlerts);
  const [permission, setPermission] = useState('default');
  const latest = useLatest();

  useEffect(() => {
    const current = latest.next();
    isNotificationPermissionGranted().then(
      (granted) => {
        if (current()) setPermission(granted ? 'granted' : 'default');
      },
      () => {},
    );
  }, [latest]);

  // A firing of the engine is shown at once; the listener goes with the view.
  useEffect(() => onAlertFired(() => setAlerts(loadAlerts())), []);

  const enable = () => {
    requestNotificationPermission().then(
      (answer) => {
        // The answer of "Enable" wins over the opening query, whichever arrives last.
        latest.next();
        if (latest.shown()) setPermission(answer);
      },
      () => {},
    );
  };

  // A refused storage write changes nothing on screen and does not restart the engine.
  const add = (symbol: string, choice: AlertChoice, threshold: number): boolean => {
    try {
      setAlerts(
        choice === 'up' || choice === 'down'
          ? addDayChangeAlert(symbol, choice, threshold)
          : addAlert(symbol, choice, threshold),
      );
    } catch {
      return false;
    }
    startAlertEngine();
    return true;
  };

  const remove = (id: string) => {
    try {
      setAlerts(removeAlert(id));
    } catch {
      // Nothing changes on screen.
    }
  };

  return (
    <div class="alerts-screen">
      <h1 class="visually-hidden">Alerts</h1>
      {permission !== 'granted' && <PermissionBanner onEnable={enable} />}
      <NewAlertForm onAdd={add} />
      <AlertList alerts={alerts} onRemove={remove} />
    </div>
  );
}
